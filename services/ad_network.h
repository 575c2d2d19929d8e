#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "services/ad_event.h"

namespace pp {

// The mobile ad network, as an in-process stand-in. It serves banners, interstitials and app-open
// ads after a load delay, draws them (full-screen ads through AdOverlay, the banner at the bottom
// of the screen) and raises the events a real network would. How it behaves is set per ad format
// in the config ("ads.network.banner", ".interstitial", ".app_open"):
//   load_delay   seconds from the request (or the end of initialisation) to the answer
//   load         "fill" (default), "no_fill", "error", or "null" (neither an ad nor an error)
//   paid         the amount of the paid event in micros (64-bit), currency its code
//   clicks       every shown ad is also clicked once
//   fail_to_open a full-screen ad fails to open when shown
//   cap_seconds  interstitials only: at most one shown per this many seconds (default 45)
// plus "ads.network.init_delay". Times are the run's unscaled seconds.

enum class AdFormat { Banner, Interstitial, AppOpen };
enum class AdPosition { Top, Bottom };
enum class ScreenOrientation { Portrait, Landscape };
enum class AppState { Foreground, Background };
const char* app_state_name(AppState state);

struct AdError {
    int code = 0;
    std::string message;
    std::string domain = "pp.adnetwork";
    std::string to_string() const;
};

// The amount of a paid event: micros of the currency.
struct AdValue {
    std::int64_t value = 0;
    std::string currency_code;
};

// What served an ad.
struct ResponseInfo {
    std::string response_id;
    std::string adapter;
    std::string unit_id;
    std::string to_string() const;
};

struct AdRequest {
    std::map<std::string, std::string> extras;
};

struct InitializationStatus {
    bool ready = true;
};

// A banner size in reference units of the 1080-wide canvas.
struct AdSize {
    static constexpr int k_full_width = -1;
    int width = 1080;
    int height = 160;
    // The adaptive anchored size for the current (portrait) orientation at `width`, or at the
    // full screen width for k_full_width.
    static AdSize anchored_adaptive_for_current_orientation(int width);
};

class AdNetwork;

// An interstitial or app-open ad: loaded once, shown at most once.
class FullScreenAd : public std::enable_shared_from_this<FullScreenAd> {
  public:
    virtual ~FullScreenAd() = default;
    AdEvent<const AdValue&> on_paid;
    AdEvent<> on_impression_recorded;
    AdEvent<> on_clicked;
    AdEvent<> on_full_screen_content_opened;
    AdEvent<> on_full_screen_content_closed;
    AdEvent<const AdError&> on_full_screen_content_failed;

    // Shows the ad over everything; the answer comes as events (opened, or failed to open).
    void show();
    // Releases the ad; no event of it is raised afterwards.
    void destroy();
    bool destroyed() const { return m_destroyed; }
    bool shown() const { return m_shown; }
    const std::optional<ResponseInfo>& response_info() const { return m_response; }
    const std::string& unit_id() const { return m_unit; }
    AdFormat format() const { return m_format; }

  protected:
    FullScreenAd(AdNetwork& network, AdFormat format, std::string unit, std::optional<ResponseInfo> response);
    bool capped() const;
    AdNetwork* m_network;

  private:
    friend class AdNetwork;
    AdFormat m_format;
    std::string m_unit;
    std::optional<ResponseInfo> m_response;
    bool m_destroyed = false;
    bool m_shown = false;
    bool m_on_screen = false;
};

class InterstitialAd : public FullScreenAd {
  public:
    using LoadCallback = std::function<void(std::shared_ptr<InterstitialAd>, std::optional<AdError>)>;
    // Loads through the current run's network; the callback gets an ad or an error.
    static void load(const std::string& unit_id, const AdRequest& request, LoadCallback callback);
    // Loaded, not shown yet, not destroyed, and not held back by the interstitial cap.
    bool can_show_ad() const;

    InterstitialAd(AdNetwork& network, std::string unit, std::optional<ResponseInfo> response)
        : FullScreenAd(network, AdFormat::Interstitial, std::move(unit), std::move(response)) {}
};

class AppOpenAd : public FullScreenAd {
  public:
    using LoadCallback = std::function<void(std::shared_ptr<AppOpenAd>, std::optional<AdError>)>;
    static void load(const std::string& unit_id, ScreenOrientation orientation, const AdRequest& request,
                     LoadCallback callback);
    bool can_show_ad() const;

    AppOpenAd(AdNetwork& network, std::string unit, std::optional<ResponseInfo> response)
        : FullScreenAd(network, AdFormat::AppOpen, std::move(unit), std::move(response)) {}
};

// A banner drawn at an edge of the screen. It is visible from its creation until hidden, and
// shows its ad once one has loaded. Tapping it ("banner_ad") clicks it and opens the
// advertiser's page full screen.
class BannerView : public std::enable_shared_from_this<BannerView> {
  public:
    static constexpr int k_sort_order = 900;

    static std::shared_ptr<BannerView> create(const std::string& unit_id, AdSize size, AdPosition position);
    BannerView(AdNetwork& network, std::string unit, AdSize size, AdPosition position);
    ~BannerView();

    AdEvent<> on_banner_ad_loaded;
    AdEvent<const AdError&> on_banner_ad_load_failed;
    AdEvent<const AdValue&> on_ad_paid;
    AdEvent<> on_ad_impression_recorded;
    AdEvent<> on_ad_clicked;
    AdEvent<> on_ad_full_screen_content_opened;
    AdEvent<> on_ad_full_screen_content_closed;

    void load_ad(const AdRequest& request);
    void show();
    void hide();
    void destroy();

    bool destroyed() const { return m_destroyed; }
    bool visible() const { return m_visible; }
    bool has_ad() const { return m_loaded; }
    const std::optional<ResponseInfo>& response_info() const { return m_response; }
    const std::string& unit_id() const { return m_unit; }
    AdSize size() const { return m_size; }
    AdPosition position() const { return m_position; }

  private:
    friend class AdNetwork;
    void build_view();
    void loaded(std::optional<ResponseInfo> response);
    void refresh();
    void clicked();

    AdNetwork* m_network;
    std::string m_unit;
    AdSize m_size;
    AdPosition m_position;
    Ref<GameObject> m_view;
    std::optional<ResponseInfo> m_response;
    bool m_visible = true;
    bool m_loaded = false;
    bool m_impression_due = false;
    bool m_destroyed = false;
    int m_load_generation = 0;
};

class AdNetwork : public EngineSystem {
  public:
    // One load request as the network saw it (for tools and tests).
    struct LoadRecord {
        AdFormat format;
        std::string unit_id;
        AdRequest request;
        double time = 0.0;
    };

    explicit AdNetwork(Engine& engine);
    ~AdNetwork() override;
    static AdNetwork& current() { return Engine::current().system<AdNetwork>(); }
    int order() const override { return 30; }

    // With the option on, every callback and event is raised between frames (the game code needs
    // this); with it off they are raised at the moment they happen, inside the call.
    void set_raise_events_on_main_thread(bool on) { m_main_thread_events = on; }
    bool raises_events_on_main_thread() const { return m_main_thread_events; }

    // Starts the network; `done` is called once it is ready. Loads asked for earlier wait for it.
    void initialize(std::function<void(const InitializationStatus&)> done);
    bool initialized() const { return m_initialized; }
    int initialize_calls() const { return m_initialize_calls; }

    // The app-state notifier: Foreground on the app's resume, Background on its pause.
    int subscribe_app_state(std::function<void(AppState)> handler);
    void unsubscribe_app_state(int id);

    const std::vector<LoadRecord>& loads() const { return m_loads; }
    int load_count(AdFormat format) const;

    void frame_update(float dt) override;
    // Outside services keep their own clock through a player's pause.
    bool runs_while_frozen() const override { return true; }

    // --- used by the ad classes ---
    void request_load(AdFormat format, const std::string& unit, const AdRequest& request,
                      std::function<void(std::optional<ResponseInfo>, std::optional<AdError>, bool)> resolve);
    void raise(std::function<void()> event);
    Engine& engine() { return m_engine; }
    double now() const { return m_engine.unscaled_time(); }
    double interstitial_cap_seconds() const;
    std::optional<double> last_interstitial_shown() const { return m_last_interstitial_shown; }
    void note_interstitial_shown() { m_last_interstitial_shown = now(); }
    std::string format_key(AdFormat format, const char* key) const;

  private:
    struct PendingLoad {
        AdFormat format;
        std::string unit;
        double delay = 0.0;
        std::optional<double> due;  // none until the network is initialised
        std::function<void(std::optional<ResponseInfo>, std::optional<AdError>, bool)> resolve;
    };
    void finish_initialization();
    void resolve_load(PendingLoad& load);

    Engine& m_engine;
    bool m_main_thread_events = false;
    bool m_initialized = false;
    bool m_initializing = false;
    double m_initialized_at = 0.0;
    int m_initialize_calls = 0;
    std::vector<std::function<void(const InitializationStatus&)>> m_init_callbacks;
    std::vector<PendingLoad> m_pending;
    std::vector<std::function<void()>> m_queue;
    std::vector<std::pair<int, std::function<void(AppState)>>> m_app_state;
    int m_next_subscriber = 1;
    int m_pause_listener = 0;
    std::vector<LoadRecord> m_loads;
    std::optional<double> m_last_interstitial_shown;
    int m_next_response = 1;
};

}  // namespace pp
