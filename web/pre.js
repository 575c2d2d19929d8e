// Runs inside the game module before it starts: the address's query becomes the command line,
// the input script named there is fetched beside the page, and the data folder is mounted on
// IndexedDB and read in before the first scene.
Module['arguments'] = [window.location.search];
Module['preRun'] = Module['preRun'] || [];

(function () {
  'use strict';
  const page = Module['ppPage'] || {};
  let storageKept = true;

  function progressNotKept(why) {
    if (!storageKept) {
      return;
    }
    storageKept = false;
    const line = 'This browser is not keeping saved progress (' + why + '): the game plays, but the level, ' +
        'tries and settings are lost when the page closes.';
    console.warn(line);
    if (page.notice) {
      page.notice(line);
    }
  }

  // One copy to IndexedDB at a time; writes during a copy are taken by one more copy after it.
  let syncing = false;
  let again = false;
  function persist() {
    if (!storageKept) {
      return;
    }
    if (syncing) {
      again = true;
      return;
    }
    syncing = true;
    FS.syncfs(false, function (err) {
      syncing = false;
      if (err) {
        progressNotKept('it refused to store the game\'s data');
        return;
      }
      if (again) {
        again = false;
        persist();
      }
    });
  }
  Module['ppPersist'] = persist;

  // A script named by ?input= is fetched from beside the page and put where the game will look,
  // at the same relative path. One from another site or outside the page's folder is not
  // fetched, so the game reports it missing as the command line would.
  function fetchInput() {
    const params = new URLSearchParams(window.location.search);
    const names = params.getAll('input');
    if (names.length === 0) {
      return;
    }
    const name = names[names.length - 1];
    const parts = name.split('/');
    if (name === '' || name.startsWith('/') || parts.some(function (p) { return p === '..' || p === '.'; })) {
      return;
    }
    let url;
    try {
      url = new URL(name, window.location.href);
    } catch (e) {
      return;
    }
    if (url.origin !== window.location.origin) {
      return;
    }
    addRunDependency('pp-input');
    fetch(url.href, {cache: 'no-store'})
        .then(function (response) {
          return response.ok ? response.arrayBuffer() : null;
        })
        .then(function (data) {
          if (data) {
            let dir = '';
            for (let i = 0; i + 1 < parts.length; ++i) {
              dir += '/' + parts[i];
              try {
                FS.mkdir(dir);
              } catch (e) {
              }
            }
            FS.writeFile('/' + name, new Uint8Array(data));
          }
        })
        .catch(function () {})
        .finally(function () {
          removeRunDependency('pp-input');
        });
  }

  function mountData() {
    FS.mkdir('/data');
    try {
      FS.mount(IDBFS, {}, '/data');
    } catch (e) {
      progressNotKept('no IndexedDB');
      return;
    }
    addRunDependency('pp-data');
    let done = false;
    const finish = function (err) {
      if (done) {
        return;
      }
      done = true;
      if (err) {
        progressNotKept('it has no storage for this page');
      }
      removeRunDependency('pp-data');
    };
    try {
      if (!window.indexedDB) {
        throw new Error('no IndexedDB');
      }
      FS.syncfs(true, finish);
    } catch (e) {
      finish(e);
    }
  }

  Module['preRun'].push(function () {
    FS.chdir('/');
    fetchInput();
    mountData();
  });
})();
