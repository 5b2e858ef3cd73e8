/*
 * Routes the engine's texts, errors, progress, wait texts and stop flag to one EngineSink held in
 * an atomic pointer, or to Qt's debug, info, warning and critical logs when none is installed.
 * Most reporting calls pass pause_point before reaching the sink; verror and the stop-flag queries
 * do not. Progress calls share a mutex-guarded span and last emitted value, so set_progress_span
 * places the percentages reported after it on that stretch of the bar.
 */
#include "engine/core/engine_messages.h"

#include "platform/pause_gate.h"

#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>
#include <QtDebug>

#include <algorithm>
#include <atomic>

EngineSink::~EngineSink() = default;

namespace {
std::atomic<EngineSink*> sink{nullptr};

QMutex progress_mutex;
// Starts at -1 because a placed value is never negative, so the first report always emits.
int last_progress = -1;
int span_from = 0;
int span_to = 100;
} // namespace

void set_engine_sink(EngineSink* new_sink)
{
    sink.store(new_sink);
}

EngineSink* engine_sink()
{
    return sink.load();
}

void vmsg(const tstring& format, FormatArgs args)
{
    const QString text = vformat_qstring(format, args);
    pause_point();
    if (EngineSink* s = sink.load())
        s->engine_msg(text);
    else
        qDebug().noquote() << text;
}

void vmsgbox(const tstring& format, FormatArgs args)
{
    const QString text = vformat_qstring(format, args);
    pause_point();
    if (EngineSink* s = sink.load())
        s->engine_msgbox(text);
    else
        qWarning().noquote() << text;
}

void verror(const tstring& format, FormatArgs args)
{
    const QString text = vformat_qstring(format, args);
    // No pause point: an internal error must get through.
    if (EngineSink* s = sink.load())
        s->engine_fatal(text);
    else
        qCritical().noquote() << text;
}

void report_progress(int percent)
{
    pause_point();
    QMutexLocker lock(&progress_mutex);
    // With a span of 20 to 60, a report of 50 places 20 + 50 * 40 / 100 = 40; a report of 150 is
    // clamped to 100 and places 60.
    const int placed = span_from + std::clamp(percent, 0, 100) * (span_to - span_from) / 100;
    // The placed value, not the raw percent, is compared, so in a narrow span several reports can
    // map to one emit.
    if (placed == last_progress)
        return;
    last_progress = placed;
    if (EngineSink* s = sink.load())
        s->engine_progress(placed);
}

void set_progress_span(int from, int to)
{
    QMutexLocker lock(&progress_mutex);
    span_from = std::clamp(from, 0, 100);
    // Raising `to` to at least `from` keeps the span from reversing: from 70 to 30 gives 70 to 70,
    // and every report then places 70.
    span_to = std::clamp(to, span_from, 100);
}

void reset_progress_for_tests()
{
    QMutexLocker lock(&progress_mutex);
    last_progress = -1;
    span_from = 0;
    span_to = 100;
}

void report_information(const char* text)
{
    const QString translated = QCoreApplication::translate("LibTidewhistle", text);
    pause_point();
    if (EngineSink* s = sink.load())
        s->engine_information(translated);
    else
        qInfo().noquote() << translated;
}

void report_warning(const char* text)
{
    const QString translated = QCoreApplication::translate("LibTidewhistle", text);
    pause_point();
    if (EngineSink* s = sink.load())
        s->engine_warning(translated);
    else
        qWarning().noquote() << translated;
}

void show_wait(const tstring& text)
{
    pause_point();
    if (EngineSink* s = sink.load())
        s->engine_show_wait(tstring_to_qstring(text));
}

void hide_wait()
{
    pause_point();
    if (EngineSink* s = sink.load())
        s->engine_hide_wait();
}

bool wait_cancelled()
{
    return cancelled();
}

bool cancelled()
{
    EngineSink* s = sink.load();
    // Without a sink nothing is ever cancelled.
    return s && s->engine_cancelled();
}

void set_ready()
{
    pause_point();
    if (EngineSink* s = sink.load())
        s->engine_recovery_end(s->engine_cancelled());
}

int report_error(const QString& message, int code, const QVariant& arg)
{
    pause_point();
    if (EngineSink* s = sink.load())
        return s->engine_error(message, code, arg);
    // With no sink to decide, the error's own code is the answer.
    qWarning().noquote() << message << code;
    return code;
}
