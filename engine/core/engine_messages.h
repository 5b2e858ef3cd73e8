#pragma once
// How the engine speaks. The engine's free functions know nothing of the
// interface: each hands its text to the one EngineSink (the library object
// installs itself), which turns it into a signal. Any thread may call them.
// Every function that reports first passes a pause point, so a worker that
// the interface has paused says nothing until it is resumed.

#include "engine/core/tstring.h"

#include <QString>
#include <QVariant>

class EngineSink {
public:
    virtual ~EngineSink();
    virtual void engine_msg(const QString& text) = 0;
    virtual void engine_msgbox(const QString& text) = 0;
    virtual void engine_fatal(const QString& text) = 0;
    virtual void engine_information(const QString& text) = 0;
    virtual void engine_warning(const QString& text) = 0;
    virtual void engine_progress(int percent) = 0;
    virtual void engine_show_wait(const QString& text) = 0;
    virtual void engine_hide_wait() = 0;
    // The stop flag of the running recovery.
    virtual bool engine_cancelled() const = 0;
    virtual void engine_recovery_end(bool cancelled) = 0;
    // An error the user should see or decide on; returns the answer.
    virtual int engine_error(const QString& message, int code, const QVariant& arg) = 0;
};

// Installs the sink (null removes it). Without a sink the texts go to Qt's
// message log, errors are answered with their own code and nothing is cancelled.
void set_engine_sink(EngineSink* sink);
EngineSink* engine_sink();

void vmsg(const tstring& format, FormatArgs args);
void vmsgbox(const tstring& format, FormatArgs args);
// An internal error: the receiver ends the program; error itself returns.
void verror(const tstring& format, FormatArgs args);

template <typename... Args>
void msg(const tstring& format, const Args&... args)
{
    const FormatArg list[] = {FormatArg(args)..., FormatArg(0)};
    vmsg(format, FormatArgs(list, sizeof...(Args)));
}

template <typename... Args>
void msgbox(const tstring& format, const Args&... args)
{
    const FormatArg list[] = {FormatArg(args)..., FormatArg(0)};
    vmsgbox(format, FormatArgs(list, sizeof...(Args)));
}

template <typename... Args>
void error(const tstring& format, const Args&... args)
{
    const FormatArg list[] = {FormatArg(args)..., FormatArg(0)};
    verror(format, FormatArgs(list, sizeof...(Args)));
}

// Emits the percentage when it differs from the last one emitted. Within a
// span the work's own 0 to 100 is placed on that stretch of the bar.
void report_progress(int percent);
// The stretch of the bar, from `from` to `to` percent, that the reports
// which follow fill: one bar for work done in parts (a card's volumes).
// 0 to 100 is the whole bar.
void set_progress_span(int from, int to);
// Forgets the last percentage (the next call always emits); for tests.
void reset_progress_for_tests();
// Engine texts, translated in the context "LibTidewhistle"; callers mark them
// with QT_TRANSLATE_NOOP so that lupdate finds them.
void report_information(const char* text);
void report_warning(const char* text);
void show_wait(const tstring& text);
void hide_wait();
// Whether the slow search that shows the wait text should stop: it runs on the
// recovery thread, so it stops when the recovery is cancelled.
bool wait_cancelled();
// The recovery thread's stop flag.
bool cancelled();
// Ends the recovery: the end signals with the stop flag.
void set_ready();
// An error for the error dispatcher; returns its answer.
int report_error(const QString& message, int code, const QVariant& arg);

// Diagnostic logging hooks the engine keeps for development; they do nothing.
template <typename... Args>
void log(const char*, const Args&...) {}
inline void log_recover(const char*, int, unsigned long, unsigned short, unsigned short, const unsigned char*) {}
