#pragma once
#include <string>

#include "engine/Settings.h"

namespace tiltyard::web {

// Settings in the page's localStorage: one item holds the whole settings text, and replacing an
// item is all-or-nothing, so a closed tab never leaves half a file behind.
class BrowserStorageBackend final : public SettingsBackend {
public:
    explicit BrowserStorageBackend(std::string key = "tiltyard.settings") : key_(std::move(key)) {}
    bool Load(std::string& text, bool& exists) override;
    bool Save(const std::string& text, std::string& error) override;
    void SetAside() override;
    std::string Describe() const override { return "browser storage '" + key_ + "'"; }

private:
    std::string key_;
};

}  // namespace tiltyard::web
