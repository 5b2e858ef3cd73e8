#pragma once
// An engine sink that drops every text, so that fuzzing runs are not slowed
// down by messages about the bad data they feed in.

#include "engine/core/engine_messages.h"

class QuietSink : public EngineSink {
public:
    void engine_msg(const QString&) override {}
    void engine_msgbox(const QString&) override {}
    void engine_fatal(const QString&) override {}
    void engine_information(const QString&) override {}
    void engine_warning(const QString&) override {}
    void engine_progress(int) override {}
    void engine_show_wait(const QString&) override {}
    void engine_hide_wait() override {}
    bool engine_cancelled() const override { return false; }
    void engine_recovery_end(bool) override {}
    int engine_error(const QString&, int code, const QVariant&) override { return code; }
};
