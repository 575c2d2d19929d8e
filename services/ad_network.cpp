/*
 * Plays the part of an ad service inside the process, driven by config values and the engine
 * clock. A load request waits in a pending list until frame_update finds it due, is answered
 * according to the config, and reaches the ad classes through its resolve callback. Callbacks and
 * most ad events pass through AdNetwork::raise, which runs them at once or queues them for
 * frame_update. Queued ad events hold weak pointers, so an ad that was dropped or destroyed in the
 * meantime gets none. Loads may be requested before initialisation, but their delay starts only
 * when it finishes.
 */
#include "services/ad_network.h"

#include <algorithm>
#include <cstdio>

#include "services/ad_overlay.h"
#include "services/ad_ui.h"

namespace pp {

namespace {

const char* format_name(AdFormat f) {
    switch (f) {
        case AdFormat::Banner:
            return "banner";
        case AdFormat::Interstitial:
            return "interstitial";
        case AdFormat::AppOpen:
            return "app_open";
    }
    // Reached only by a value outside the enumerators.
    return "banner";
}

double default_load_delay(AdFormat f) {
    switch (f) {
        case AdFormat::Banner:
            return 1.0;
        case AdFormat::Interstitial:
            return 2.0;
        case AdFormat::AppOpen:
            return 1.5;
    }
    return 1.0;
}

std::int64_t default_paid(AdFormat f) {
    switch (f) {
        case AdFormat::Banner:
            return 1200;
        case AdFormat::Interstitial:
            return 42000;
        case AdFormat::AppOpen:
            return 18000;
    }
    return 0;
}

AdValue paid_value(const AdNetwork& n, AdFormat f) {
    // engine() is not const, hence the cast; the config itself is only read.
    const Config& c = const_cast<AdNetwork&>(n).engine().config();
    // Amounts are in micros, so the interstitial default of 42000 means 0.042 of the currency
    // unit.
    return AdValue{static_cast<std::int64_t>(c.get_int(n.format_key(f, "paid"), default_paid(f))),
                   c.get_string(n.format_key(f, "currency"), "USD")};
}

bool clicks(AdNetwork& n, AdFormat f) {
    return n.engine().config().get_bool(n.format_key(f, "clicks"), false);
}

}  // namespace

const char* app_state_name(AppState state) {
    return state == AppState::Foreground ? "Foreground" : "Background";
}

// A refused load reads "No fill. (code 3, pp.adnetwork)".
std::string AdError::to_string() const {
    return message + " (code " + std::to_string(code) + ", " + domain + ")";
}

std::string ResponseInfo::to_string() const {
    return "response " + response_id + " from " + adapter + " for " + unit_id;
}

// k_full_width is -1, so it is picked out before the clamp, which would otherwise turn it into
// 300.
AdSize AdSize::anchored_adaptive_for_current_orientation(int width) {
    // Portrait phones get a banner about 15 % as tall as it is wide, within the usual limits.
    const int w = width == k_full_width ? 1080 : std::clamp(width, 300, 1080);
    // Integer arithmetic: a width of 1080 gives 162, while 600 gives 90 and is raised to 150.
    return AdSize{w, std::clamp(w * 15 / 100, 150, 270)};
}

// --- AdNetwork --------------------------------------------------------------------------------

AdNetwork::AdNetwork(Engine& engine) : m_engine(engine) {
    // The listener captures this, so the destructor has to remove it.
    m_pause_listener = engine.add_pause_listener([this](bool paused) {
        const AppState state = paused ? AppState::Background : AppState::Foreground;
        // The subscriber list is copied when the event runs, not when the app state changes.
        // Handlers can therefore subscribe or unsubscribe during the loop without disturbing it,
        // though one removed midway is still called in that round.
        raise([this, state] {
            const auto subscribers = m_app_state;
            for (const auto& [id, fn] : subscribers) {
                fn(state);
            }
        });
    });
}

AdNetwork::~AdNetwork() {
    m_engine.remove_pause_listener(m_pause_listener);
}

std::string AdNetwork::format_key(AdFormat format, const char* key) const {
    // For example "ads.network.interstitial.cap_seconds".
    return std::string("ads.network.") + format_name(format) + "." + key;
}

double AdNetwork::interstitial_cap_seconds() const {
    return m_engine.config().get_double(format_key(AdFormat::Interstitial, "cap_seconds"), 45.0);
}

void AdNetwork::initialize(std::function<void(const InitializationStatus&)> done) {
    // Counts repeated calls too, not just the one that starts the network.
    ++m_initialize_calls;
    if (m_initialized) {
        if (done) {
            // Already ready: the late caller still gets its answer, through raise like the others.
            raise([done] { done(InitializationStatus{}); });
        }
        return;
    }
    if (done) {
        m_init_callbacks.push_back(std::move(done));
    }
    // Calls made while the start is under way only add their callback; the ready time set by the
    // first one stands.
    if (!m_initializing) {
        m_initializing = true;
        m_initialized_at = now() + m_engine.config().get_double("ads.network.init_delay", 0.25);
        // A delay of zero or less finishes inside this call instead of waiting for a frame.
        if (m_initialized_at <= now()) {
            finish_initialization();
        }
    }
}

// The order matters. The flags change first, so callbacks see a ready network, and the walk over
// m_pending ends before any callback runs, because a callback may request a load and grow that
// list.
void AdNetwork::finish_initialization() {
    m_initialized = true;
    m_initializing = false;
    for (PendingLoad& p : m_pending) {
        if (!p.due) {
            // Loads requested early count their delay from this moment, not from the request.
            p.due = now() + p.delay;
        }
    }
    // Taken out of the member first, so the loop does not depend on a list that callbacks could
    // reach.
    auto callbacks = std::move(m_init_callbacks);
    m_init_callbacks.clear();
    for (auto& cb : callbacks) {
        raise([cb] { cb(InitializationStatus{}); });
    }
}

// Ids start at 1 and are not reused, so a stale id can't remove a later subscriber.
int AdNetwork::subscribe_app_state(std::function<void(AppState)> handler) {
    const int id = m_next_subscriber++;
    m_app_state.emplace_back(id, std::move(handler));
    return id;
}

void AdNetwork::unsubscribe_app_state(int id) {
    std::erase_if(m_app_state, [id](const auto& s) { return s.first == id; });
}

// Counts requests, whether or not they have been answered; the record is never trimmed.
int AdNetwork::load_count(AdFormat format) const {
    return static_cast<int>(std::count_if(m_loads.begin(), m_loads.end(),
                                          [format](const LoadRecord& r) { return r.format == format; }));
}

void AdNetwork::request_load(
    AdFormat format, const std::string& unit, const AdRequest& request,
    std::function<void(std::optional<ResponseInfo>, std::optional<AdError>, bool)> resolve) {
    m_loads.push_back(LoadRecord{format, unit, request, now()});
    PendingLoad p;
    p.format = format;
    p.unit = unit;
    // The delay is fixed at the request, while the kind of answer is read from the config only
    // when the load falls due.
    p.delay = m_engine.config().get_double(format_key(format, "load_delay"), default_load_delay(format));
    // Before initialisation due stays empty, which keeps frame_update from answering;
    // finish_initialization fills it in.
    if (m_initialized) {
        p.due = now() + p.delay;
    }
    p.resolve = std::move(resolve);
    m_pending.push_back(std::move(p));
}

void AdNetwork::resolve_load(PendingLoad& p) {
    const std::string mode = m_engine.config().get_string(format_key(p.format, "load"), "fill");
    std::optional<ResponseInfo> response;
    std::optional<AdError> error;
    // Tells a deliberate empty answer apart; the ad classes here ignore it and look at the two
    // optionals instead.
    bool null_result = false;
    if (mode == "no_fill") {
        error = AdError{3, "No fill."};
    } else if (mode == "error") {
        error = AdError{2, "Network error."};
    } else if (mode == "null") {
        null_result = true;
    } else {
        if (mode != "fill") {
            m_engine.log().warning("ad network: unknown load behaviour \"" + mode + "\" for " +
                                   format_name(p.format) + " ads; serving an ad");
        }
        char id[32];
        // Numbers are shared by all formats and used up only by served ads; the first is R000001.
        std::snprintf(id, sizeof id, "R%06d", m_next_response++);
        response = ResponseInfo{id, "pp-standin-network", p.unit};
    }
    // The event may run after p is gone, so it owns the callback and copies of the results.
    auto resolve = std::move(p.resolve);
    raise([resolve, response, error, null_result] { resolve(response, error, null_result); });
}

// With the option off, the event runs inside the caller's own call. Callers therefore need to
// bring their state up to date before raising, since a handler may call back into the same ad or
// the network.
void AdNetwork::raise(std::function<void()> event) {
    if (m_main_thread_events) {
        m_queue.push_back(std::move(event));
    } else {
        event();
    }
}

void AdNetwork::frame_update(float /*dt*/) {
    // Initialisation is finished before the due loads are collected, so a waiting load with no
    // delay is answered in this same frame. The tiny tolerance keeps rounding in the clock from
    // costing an extra frame.
    if (m_initializing && now() + 1e-9 >= m_initialized_at) {
        finish_initialization();
    }
    // Answers are taken out first: a callback may ask for the next load.
    std::vector<PendingLoad> due;
    // Loads due in the same frame are answered in the order they were requested, even if a later
    // one had the shorter delay.
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        if (it->due && now() + 1e-9 >= *it->due) {
            due.push_back(std::move(*it));
            it = m_pending.erase(it);
        } else {
            ++it;
        }
    }
    // This runs before the queue is taken, so queued answers are still delivered in this frame.
    for (PendingLoad& p : due) {
        resolve_load(p);
    }
    // Events raised while delivering wait for the next frame.
    auto queue = std::move(m_queue);
    // A moved-from vector has no guaranteed content, so it is emptied explicitly before events add
    // to it.
    m_queue.clear();
    for (auto& event : queue) {
        event();
    }
}

// --- full-screen ads ----------------------------------------------------------------------------

FullScreenAd::FullScreenAd(AdNetwork& network, AdFormat format, std::string unit,
                           std::optional<ResponseInfo> response)
    : m_network(&network), m_format(format), m_unit(std::move(unit)), m_response(std::move(response)) {}

// The last showing is kept on the network, so one interstitial holds back all others. With a cap
// of 45 and a showing at 100 s, an ad is refused at 130 s and allowed from 145 s. Before the first
// showing there is no cap.
bool FullScreenAd::capped() const {
    const auto last = m_network->last_interstitial_shown();
    return m_format == AdFormat::Interstitial && last &&
           m_network->now() - *last + 1e-9 < m_network->interstitial_cap_seconds();
}

void FullScreenAd::show() {
    if (m_destroyed) {
        return;
    }
    // The overlay may close after this ad was dropped: its handlers hold no pointer to it.
    std::weak_ptr<FullScreenAd> weak = weak_from_this();
    AdNetwork* network = m_network;
    // Wraps an event for this ad. The destroyed check sits inside the queued function, so
    // destroying the ad also silences events already waiting.
    auto deliver = [network, weak](std::function<void(FullScreenAd&)> fn) {
        network->raise([weak, fn] {
            if (auto self = weak.lock(); self && !self->m_destroyed) {
                fn(*self);
            }
        });
    };
    Engine& engine = m_network->engine();
    std::optional<AdError> error;
    AdOverlay& overlay = engine.system<AdOverlay>();
    // The first matching reason wins: an ad that was shown before reports code 4 even while the
    // cap also holds.
    if (m_shown) {
        error = AdError{4, "The ad has already been shown."};
    } else if (capped()) {
        error =
            AdError{5, "Interstitials are capped at one every " +
                           std::to_string(static_cast<int>(m_network->interstitial_cap_seconds())) + " s."};
    } else if (engine.config().get_bool(m_network->format_key(m_format, "fail_to_open"), false)) {
        error = AdError{1, "The ad failed to open."};
    } else if (overlay.showing()) {
        error = AdError{6, "Another full-screen ad is already on screen."};
    }
    if (error) {
        const AdError e = *error;
        // m_shown is untouched here, so an ad refused for the cap or a busy overlay can be tried
        // again later.
        deliver([e](FullScreenAd& ad) { ad.on_full_screen_content_failed.raise(e); });
        return;
    }
    const bool interstitial = m_format == AdFormat::Interstitial;
    OverlayContent content;
    content.title = "Advertisement";
    content.source = std::string(interstitial ? "interstitial" : "app-open ad") +
                     " served by the ad network for " + m_unit + " (tap X to close)";
    content.color = interstitial ? Color{0.16f, 0.1f, 0.3f, 1.0f} : Color{0.1f, 0.25f, 0.3f, 1.0f};
    const bool shown = overlay.show(
        content, [deliver] { deliver([](FullScreenAd& ad) { ad.on_clicked.raise(); }); },
        [deliver, weak] {
            // Cleared directly rather than through an event, so a closed handler that destroys the
            // ad doesn't close the overlay a second time.
            if (auto self = weak.lock()) {
                self->m_on_screen = false;
            }
            deliver([](FullScreenAd& ad) { ad.on_full_screen_content_closed.raise(); });
        });
    if (!shown) {
        return;
    }
    // Both flags are set before any event goes out: an opened handler may call destroy(), which
    // needs m_on_screen to know that the overlay must be closed.
    m_shown = true;
    m_on_screen = true;
    if (interstitial) {
        m_network->note_interstitial_shown();
    }
    const AdValue value = paid_value(*m_network, m_format);
    // Handlers see opened, impression, paid, then the configured click, in that order.
    deliver([](FullScreenAd& ad) { ad.on_full_screen_content_opened.raise(); });
    deliver([](FullScreenAd& ad) { ad.on_impression_recorded.raise(); });
    deliver([value](FullScreenAd& ad) { ad.on_paid.raise(value); });
    if (clicks(*m_network, m_format)) {
        deliver([](FullScreenAd& ad) { ad.on_clicked.raise(); });
    }
}

void FullScreenAd::destroy() {
    if (m_destroyed) {
        return;
    }
    // Set before the overlay is closed, so a closed event resulting from it is dropped.
    m_destroyed = true;
    // An ad released while on screen takes its overlay with it; its events are no longer raised.
    if (m_on_screen) {
        m_on_screen = false;
        m_network->engine().system<AdOverlay>().close();
    }
}

void InterstitialAd::load(const std::string& unit_id, const AdRequest& request, LoadCallback callback) {
    AdNetwork& network = AdNetwork::current();
    // The callback can receive neither an ad nor an error, when the config's load is "null", so it
    // must check the pointer even without an error.
    network.request_load(AdFormat::Interstitial, unit_id, request,
                         [&network, unit_id, callback](std::optional<ResponseInfo> response,
                                                       std::optional<AdError> error, bool /*null_result*/) {
                             if (error) {
                                 callback(nullptr, error);
                             } else if (response) {
                                 // The ad must be owned by a shared_ptr: show() takes a weak
                                 // pointer to itself and delivers its events through it.
                                 callback(std::make_shared<InterstitialAd>(network, unit_id, response),
                                          std::nullopt);
                             } else {
                                 callback(nullptr, std::nullopt);
                             }
                         });
}

// Doesn't look at the overlay or at fail_to_open, so show() can still fail after this returned
// true.
bool InterstitialAd::can_show_ad() const {
    return !destroyed() && !shown() && !capped();
}

void AppOpenAd::load(const std::string& unit_id, ScreenOrientation /*orientation*/, const AdRequest& request,
                     LoadCallback callback) {
    AdNetwork& network = AdNetwork::current();
    // Same three outcomes as for interstitials; the orientation has no effect.
    network.request_load(AdFormat::AppOpen, unit_id, request,
                         [&network, unit_id, callback](std::optional<ResponseInfo> response,
                                                       std::optional<AdError> error, bool /*null_result*/) {
                             if (error) {
                                 callback(nullptr, error);
                             } else if (response) {
                                 callback(std::make_shared<AppOpenAd>(network, unit_id, response),
                                          std::nullopt);
                             } else {
                                 callback(nullptr, std::nullopt);
                             }
                         });
}

bool AppOpenAd::can_show_ad() const {
    // The cap applies to interstitials only, so it is not asked about here.
    return !destroyed() && !shown();
}

// --- banner -------------------------------------------------------------------------------------

std::shared_ptr<BannerView> BannerView::create(const std::string& unit_id, AdSize size, AdPosition position) {
    auto banner = std::make_shared<BannerView>(AdNetwork::current(), unit_id, size, position);
    // Kept out of the constructor because build_view calls weak_from_this, which yields an empty
    // pointer until a shared_ptr owns the banner.
    banner->build_view();
    return banner;
}

BannerView::BannerView(AdNetwork& network, std::string unit, AdSize size, AdPosition position)
    : m_network(&network), m_unit(std::move(unit)), m_size(size), m_position(position) {}

void BannerView::build_view() {
    Engine& e = m_network->engine();
    const AdSize size = m_size;
    const AdPosition position = m_position;
    GameObject& root = ad_ui::canvas(e, "ad_banner", k_sort_order);
    // Keeps the banner's canvas alive when another scene is loaded.
    e.dont_destroy_on_load(root);
    const bool bottom = position == AdPosition::Bottom;
    const float edge = bottom ? 0.0f : 1.0f;
    const bool full = size.width >= 1080;
    const auto h = static_cast<float>(size.height);
    // A full-width banner spans the screen through its anchors and so has zero width of its own; a
    // narrower one is centred with a fixed width. The offset of half the height moves it inside
    // the edge: a height of 162 gives 81 at the bottom and -81 at the top.
    GameObject& view =
        ad_ui::box(root, "banner_ad", Vec2{full ? 0.0f : 0.5f, edge}, Vec2{full ? 1.0f : 0.5f, edge},
                   Vec2{full ? 0.0f : static_cast<float>(size.width), h},
                   Vec2{0.0f, bottom ? h * 0.5f : -h * 0.5f}, Color{0.98f, 0.85f, 0.2f, 1.0f});
    // The view may outlive a banner that was dropped without destroy(); it then does nothing.
    ad_ui::make_button(view, [weak = weak_from_this()] {
        if (auto self = weak.lock()) {
            self->clicked();
        }
    });
    ad_ui::text(view, "banner_label", "Ad  -  a sponsor's banner (stand-in)", 44, Vec2{0.0f},
                Vec2{1000.0f, h});
    // Stays off until refresh finds a loaded ad, even though m_visible starts as true.
    root.set_active(false);
    m_view = root;
}

BannerView::~BannerView() = default;

void BannerView::load_ad(const AdRequest& request) {
    if (m_destroyed) {
        return;
    }
    // Each request outdates the ones before it: after two calls the counter is 2, and the answer
    // carrying 1 is ignored whenever it arrives.
    const int generation = ++m_load_generation;
    std::weak_ptr<BannerView> weak = weak_from_this();
    m_network->request_load(AdFormat::Banner, m_unit, request,
                            [weak, generation](std::optional<ResponseInfo> response,
                                               std::optional<AdError> error, bool /*null_result*/) {
                                auto self = weak.lock();
                                if (!self || self->m_destroyed || generation != self->m_load_generation) {
                                    return;
                                }
                                if (error) {
                                    // A failed load leaves m_loaded alone, so an ad from an
                                    // earlier load stays on screen.
                                    self->on_banner_ad_load_failed.raise(*error);
                                } else {
                                    self->loaded(response);
                                }
                            });
}

void BannerView::loaded(std::optional<ResponseInfo> response) {
    m_response = std::move(response);
    m_loaded = true;
    m_impression_due = true;
    // Raised after the flags and before refresh, so a handler can hide or destroy the banner and
    // refresh will respect it.
    on_banner_ad_loaded.raise();
    refresh();
}

// Brings the view in line with the flags and records the impression an ad still owes. An ad loaded
// while hidden keeps it owed until the banner is first shown.
void BannerView::refresh() {
    const bool on_screen = !m_destroyed && m_visible && m_loaded;
    if (GameObject* v = m_view.get()) {
        v->set_active(on_screen);
    }
    if (!on_screen || !m_impression_due) {
        return;
    }
    // Cleared before raising, because a handler may call show() and come back here; each loaded ad
    // counts once.
    m_impression_due = false;
    const AdValue value = paid_value(*m_network, AdFormat::Banner);
    const bool click = clicks(*m_network, AdFormat::Banner);
    std::weak_ptr<BannerView> weak = weak_from_this();
    m_network->raise([weak, value, click] {
        auto self = weak.lock();
        if (!self || self->m_destroyed) {
            return;
        }
        self->on_ad_impression_recorded.raise();
        // Any handler may destroy the banner, so this is checked again before each further event;
        // self keeps the object alive meanwhile.
        if (!self->m_destroyed) {
            self->on_ad_paid.raise(value);
        }
        if (click && !self->m_destroyed) {
            self->clicked();
        }
    });
}

// Serves both a tap on the view and the click set in the config.
void BannerView::clicked() {
    if (m_destroyed) {
        return;
    }
    std::weak_ptr<BannerView> weak = weak_from_this();
    AdNetwork* network = m_network;
    auto deliver = [network, weak](std::function<void(BannerView&)> fn) {
        network->raise([weak, fn] {
            if (auto self = weak.lock(); self && !self->m_destroyed) {
                fn(*self);
            }
        });
    };
    deliver([](BannerView& b) { b.on_ad_clicked.raise(); });
    // A click opens the advertiser's page over the game, as on a phone.
    OverlayContent page;
    page.title = "Sponsor's page";
    page.source = "opened from the banner " + m_unit + " (tap X to go back)";
    page.color = Color{0.2f, 0.2f, 0.2f, 1.0f};
    // The opened event goes out only if the overlay accepted the page; the click has been reported
    // either way.
    if (m_network->engine().system<AdOverlay>().show(
            page, [] {},
            [deliver] { deliver([](BannerView& b) { b.on_ad_full_screen_content_closed.raise(); }); })) {
        deliver([](BannerView& b) { b.on_ad_full_screen_content_opened.raise(); });
    }
}

void BannerView::show() {
    if (m_destroyed) {
        return;
    }
    // Records the wish even before an ad has loaded; refresh applies it now, and loaded() does so
    // again later.
    m_visible = true;
    refresh();
}

void BannerView::hide() {
    if (m_destroyed) {
        return;
    }
    m_visible = false;
    refresh();
}

void BannerView::destroy() {
    if (m_destroyed) {
        return;
    }
    // From here on, outstanding load answers and queued events for this banner are dropped.
    m_destroyed = true;
    // The view may already be gone, so the reference is checked first.
    if (GameObject* v = m_view.get()) {
        v->set_active(false);
        m_network->engine().destroy(*v);
    }
    m_view.reset();
}

}  // namespace pp
