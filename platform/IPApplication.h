#pragma once
// The application frame on this platform: creates the platform managers, brings up the device,
// persistence and the graphics context, and presents at the end of each frame.

#include "engine/app/Application.h"

#include <memory>

namespace Kesto {

class IPApplication : public Application {
public:
    explicit IPApplication(bool createManagers = true);
    ~IPApplication() override;

    void init() override;
    void startFrame() override {}
    void endFrame() override;
    void pause() override;
    void resume() override;
    void setIdleTimerEnabled(bool enabled) override;
    void terminate() override;
    void showAlert(const char* titleKey, const char* messageKey) override;
    virtual bool useFullScaleDebugUI() const { return true; }

private:
    // The platform managers this object created.
    struct OwnedManagers;
    std::unique_ptr<OwnedManagers> m_owned;
};

} // namespace Kesto
