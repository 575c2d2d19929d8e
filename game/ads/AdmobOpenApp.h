#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "services/ad_network.h"

namespace pp {

// Loads an app-open ad at start and shows it each time the app comes back to the foreground,
// while the loaded ad is younger than four hours.
class AdmobOpenApp : public Component {
  public:
    void AppopenLoadad();
    void ShowAdIfAvailable();
    // The same as ShowAdIfAvailable, for scene bindings.
    void Delay();

    // Scene set-up: the unit ids (deployment settings).
    void set_unit_ids(std::string test_unit, std::string android_unit, std::string ios_unit);
    // For tools and tests.
    const std::string& ad_unit() const { return Ad_Unit; }
    const std::shared_ptr<AppOpenAd>& loaded_ad() const { return ad; }
    std::chrono::system_clock::time_point load_time() const { return loadTime; }
    bool is_ad_available() const { return IsAdAvailable(); }
    bool showing_ad() const { return isShowingAd; }

  protected:
    void start() override;
    void on_destroy() override;

  private:
    bool IsAdAvailable() const;
    void RegisterEventHandlers(const std::shared_ptr<AppOpenAd>& loaded);
    void OnAppStateChanged(AppState state);

    std::string _idtest;
    std::string AD_UNIT_ID_Android;
    std::string AD_UNIT_ID_IOS;
    std::string Ad_Unit;
    std::shared_ptr<AppOpenAd> ad;
    bool isShowingAd = false;
    std::chrono::system_clock::time_point loadTime{};
    int m_subscription = 0;
};

}  // namespace pp
