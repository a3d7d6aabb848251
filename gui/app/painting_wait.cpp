/*
 * Lets a wait keep the window painting: PaintingPause sleeps in slices of at most 20 ms and
 * follows each with one pass over non-input events, which KeepPainting runs only on the
 * application's thread.
 */
#include "gui/app/painting_wait.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <thread>

namespace {

constexpr std::chrono::milliseconds kPaintSlice{20};

bool OnGuiThread()
{
    const QCoreApplication* application = QCoreApplication::instance();
    return application && QThread::currentThread() == application->thread();
}

}  // namespace

void KeepPainting()
{
    if (OnGuiThread())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void PaintingPause(std::chrono::milliseconds duration)
{
    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + duration;
    for (auto now = Clock::now(); now < end; now = Clock::now()) {
        // The last slice is cut to the time left, so a 50 ms pause sleeps 20, 20 and then 10.
        std::this_thread::sleep_for(std::min<Clock::duration>(end - now, kPaintSlice));
        KeepPainting();
    }
}
