#pragma once
// Counts the notices of writes kept whole (platform/core/SaveWrites.h) while it lives, as the
// browser's host hears them.
#include "platform/core/SaveWrites.h"

namespace Corvane::Velomir::Testing {

class SaveWriteCount : public Platform::SaveWriteListener {
public:
    SaveWriteCount() { Platform::SetSaveWriteListener(this); }
    ~SaveWriteCount() override { Platform::SetSaveWriteListener(nullptr); }
    SaveWriteCount(const SaveWriteCount&) = delete;
    SaveWriteCount& operator=(const SaveWriteCount&) = delete;

    void written() override { ++m_notices; }
    bool kept() const override { return true; }
    int notices() const { return m_notices; }

private:
    int m_notices = 0;
};

} // namespace Corvane::Velomir::Testing
