#pragma once
// A second start handing its command line over to a first instance in the
// same test process, and the event loop run while it waits.

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QString>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/single_instance.hpp"

// A second start on its own thread (it blocks while it waits).
struct SecondStart {
    SingleInstance::Role role = SingleInstance::Role::Unreachable;
    SingleInstance::Delivery delivery = SingleInstance::Delivery::NotReceived;
    SingleInstance::Outcome outcome;
    std::atomic<bool> finished{false};
    std::thread thread;

    SecondStart(const QString& folder, const QString& commandLine)
    {
        thread = std::thread([this, folder, commandLine] {
            SingleInstance second(folder);
            role = second.start(10000);
            if (role == SingleInstance::Role::Secondary)
                delivery = second.sendCommandLine(commandLine, outcome);
            finished = true;
        });
    }
    ~SecondStart()
    {
        if (thread.joinable())
            thread.join();
    }
    SecondStart(const SecondStart&) = delete;
    SecondStart& operator=(const SecondStart&) = delete;
};

// The divisor of the hand-over's limits in tests: 10 minutes become 12
// seconds and the second start's minute of margin 1.2 seconds, which a busy
// machine's late timers and events stay well within (at 3 seconds, the
// margin of 0.3 seconds was half used up by them).
inline constexpr int HandOverTestDivisor = 50;

// While it lives, the instances made (both the first and the second starts)
// have the hand-over's limits divided by `divisor`, their ratio kept: a test
// meets the real pair within seconds.
class ScaledHandOverTimes {
public:
    explicit ScaledHandOverTimes(int divisor)
    {
        qputenv("KVE_HANDOVER_TIME_DIVISOR", QByteArray::number(divisor));
    }
    ~ScaledHandOverTimes() { qunsetenv("KVE_HANDOVER_TIME_DIVISOR"); }
    ScaledHandOverTimes(const ScaledHandOverTimes&) = delete;
    ScaledHandOverTimes& operator=(const ScaledHandOverTimes&) = delete;
};

// Runs the event loop until `done` or a generous limit.
template <class Pred>
bool spinUntil(Pred done, int limitMs = 60000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > limitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// As spinUntil, with the events handled only every `stepMs`, as by a
// program whose window is busy: its timers run late.
template <class Pred>
bool spinLazilyUntil(Pred done, int stepMs, int limitMs = 60000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > limitMs)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(stepMs));
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    return true;
}
