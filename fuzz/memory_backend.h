#pragma once
// A settings backend in memory: the fuzzer's text is the file, what is saved lands in a string.
#include <string>

#include "engine/Settings.h"

class MemoryBackend final : public tiltyard::SettingsBackend {
public:
    MemoryBackend(std::string text, std::string* saved) : text_(std::move(text)), saved_(saved) {}
    bool Load(std::string& text, bool& exists) override {
        exists = true;
        text = text_;
        return true;
    }
    bool Save(const std::string& text, std::string&) override {
        *saved_ = text;
        return true;
    }
    void SetAside() override { setAside = true; }
    std::string Describe() const override { return "memory"; }
    bool setAside = false;

private:
    std::string text_;
    std::string* saved_;
};
