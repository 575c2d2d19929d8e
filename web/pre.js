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

  // Whether the folder was read in from IndexedDB: until then a copy the other way would wipe it.
  let readIn = false;
  // What IndexedDB holds of the folder, path -> modification time, as of the last write sent
  // there; null when it is not known.
  let stored = null;

  function folderNow() {
    let now = null;
    IDBFS.getLocalSet(FS.lookupPath('/data').node.mount, function (err, set) {
      now = err ? null : set.entries;
    });
    return now;
  }

  function remember(entries) {
    stored = null;
    if (entries) {
      stored = {};
      for (const path of Object.keys(entries)) {
        stored[path] = entries[path].timestamp.getTime();
      }
    }
  }

  function refused() {
    stored = null;
    progressNotKept('it refused to store the game\'s data');
  }

  // Sends what changed in the folder to IndexedDB at once, in one transaction, while the write
  // that changed it is still on the stack: nothing waits for a round trip that a reload or a
  // closed tab would cut short.
  function persist() {
    if (!storageKept || !readIn) {
      return;
    }
    const db = IDBFS.dbs['/data'];
    const now = stored && db ? folderNow() : null;
    if (!now) {
      copyAll();
      return;
    }
    const changed = Object.keys(now).filter(function (path) {
      return !(path in stored) || stored[path] !== now[path].timestamp.getTime();
    }).sort();
    const gone = Object.keys(stored).filter(function (path) { return !(path in now); }).sort().reverse();
    if (changed.length === 0 && gone.length === 0) {
      return;
    }
    try {
      const tx = db.transaction([IDBFS.DB_STORE_NAME], 'readwrite');
      const files = tx.objectStore(IDBFS.DB_STORE_NAME);
      for (const path of changed) {
        IDBFS.loadLocalEntry(path, function (err, entry) {
          if (err) {
            throw err;
          }
          files.put(entry, path);
        });
      }
      for (const path of gone) {
        files.delete(path);
      }
      tx.onerror = function (e) { e.preventDefault(); };
      tx.onabort = refused;
      if (tx.commit) {
        tx.commit();
      }
    } catch (e) {
      refused();
      return;
    }
    remember(now);
  }
  Module['ppPersist'] = persist;

  // The whole folder through Emscripten's own copy, when what IndexedDB holds is not known.
  let copying = false;
  let again = false;
  function copyAll() {
    if (copying) {
      again = true;
      return;
    }
    copying = true;
    const before = folderNow();
    FS.syncfs(false, function (err) {
      copying = false;
      if (err) {
        refused();
        return;
      }
      if (again) {
        again = false;
        copyAll();
        return;
      }
      if (before) {
        remember(before);
        persist();  // what changed while it copied
      }
    });
  }

  // A tab being hidden may be the last moment the page runs: a phone closes hidden tabs unasked.
  window.addEventListener('pagehide', persist);
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden') {
      persist();
    }
  });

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
      } else {
        // IndexedDB holds the folder as it is now.
        readIn = true;
        remember(folderNow());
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
