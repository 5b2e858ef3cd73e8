#pragma once
// Drives a whole task as a user would: a window with the stacked widget the
// wizards use, and a driver that acts on each page of the task as it comes
// up (once the page's own loop runs, so the page has prepared itself).
//
//   WizardWindow window;
//   PageDriver driver(window);
//   driver.on("DriveListPage", [](WizardPage& page) { page.nextButton->click(); });
//   driver.on("FinalPage", ...);
//   tool_wizard(window.stack);
//   QVERIFY(driver.finished());
//
// Pages with no step of their own (a progress page that moves on by itself)
// are passed by. A task still running after the time allowed is ended as
// the desktop's session end ends the program (the window closed from
// outside, which every page handles as its Cancel without a question), so a
// stuck task fails the test instead of hanging it or waiting on a box.

#include "ui_support.h"
#include "wizard/wizard_page.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QLatin1String>
#include <QList>
#include <QPointer>
#include <QStackedWidget>
#include <QStringList>
#include <QTimer>

#include <functional>

namespace test_support {

// The shown window with the stacked widget the wizards use.
using ui_support::WizardWindow;

class PageDriver {
public:
    using Act = std::function<void(WizardPage& page)>;

    explicit PageDriver(WizardWindow& window, int ms = 60000) : PageDriver(window.stack, &window.widget, ms) {}
    // The wizards of `stack`, whose window is `window`.
    PageDriver(QStackedWidget* stack, QWidget* window, int ms = 60000) : stack(stack), window(window), allowed(ms)
    {
        QObject::connect(&timer, &QTimer::timeout, [this] { poll(); });
        timer.start(2);
        clock.start();
    }

    // The next page of class `page_class` that runs gets `act`.
    void on(const char* page_class, Act act) { steps.append({QLatin1String(page_class), std::move(act)}); }

    bool finished() const { return steps.isEmpty() && !timed_out; }
    bool timed_out = false;
    // The pages acted on, in order.
    QStringList acted;

private:
    struct Step {
        QLatin1String page;
        Act act;
    };

    void poll()
    {
        if (clock.elapsed() > allowed && !timed_out) {
            timed_out = true;
            auto* running = qobject_cast<WizardPage*>(stack->currentWidget());
            if (running && running->wizard) {
                QEvent quit(QEvent::Quit);
                QCoreApplication::sendEvent(QCoreApplication::instance(), &quit);
            } else {
                window->close();
            }
            return;
        }
        auto* page = qobject_cast<WizardPage*>(stack->currentWidget());
        // One step per run of a page: wait until the run acted on has ended
        // (the same page may run again at once, as after a refused question).
        if (last) {
            if (page == last && last->runs == last_run && last->loop.isRunning())
                return;
            last = nullptr;
        }
        if (steps.isEmpty() || !page || !page->loop.isRunning() || page->result != 0)
            return;
        if (steps.first().page != QLatin1String(page->metaObject()->className()))
            return;
        const Step step = steps.takeFirst();
        last = page;
        last_run = page->runs;
        acted << step.page;
        step.act(*page);
    }

    QStackedWidget* stack;
    QWidget* window;
    qint64 allowed;
    QList<Step> steps;
    QPointer<WizardPage> last;
    int last_run = 0;
    QTimer timer;
    QElapsedTimer clock;
};

// Runs `act` once `ready` holds, checking every few milliseconds.
inline void when(QObject* context, const std::function<bool()>& ready, const std::function<void()>& act)
{
    QTimer::singleShot(5, context, [context, ready, act] {
        if (ready())
            act();
        else
            when(context, ready, act);
    });
}

} // namespace test_support
