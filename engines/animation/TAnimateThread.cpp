/*
 * Drives registered animation properties from a precise Qt timer. Register links a property back
 * to the driver, and properties call Wake when they start moving. Each timeout steps them all,
 * reports to the owner, announces the properties that settled, and stops the timer once none is
 * running unpaused. Nothing ticks until Resume has been called.
 */
#include "engines/animation/TAnimateThread.h"

#include <algorithm>
#include <utility>

#include <QTimer>

#include "engines/animation/TAnimationProperty.h"

namespace quillby {

TAnimateThread::TAnimateThread() : timer_(std::make_unique<QTimer>())
{
    timer_->setTimerType(Qt::PreciseTimer);
    timer_->setInterval(kTickIntervalMs);
    // The timer belongs to the driver and is destroyed with it, so the captured this never
    // outlives it.
    QObject::connect(timer_.get(), &QTimer::timeout, [this] { Tick(); });
}

TAnimateThread::~TAnimateThread()
{
    // Clearing each back pointer keeps a property's destructor from calling Unregister on a driver
    // that is gone.
    for (TAnimationProperty* property : properties_)
        property->thread_ = nullptr;
    properties_.clear();
}

void TAnimateThread::Register(TAnimationProperty* property)
{
    property->thread_ = this;
    properties_.push_back(property);
    if (property->Running)
        Wake();
}

void TAnimateThread::Unregister(TAnimationProperty* property)
{
    property->thread_ = nullptr;
    // Removes every copy of the pointer, so a property registered twice leaves entirely.
    properties_.erase(std::remove(properties_.begin(), properties_.end(), property), properties_.end());
}

void TAnimateThread::Resume()
{
    resumed_ = true;
    Wake();
}

void TAnimateThread::Wake()
{
    // A running property registered before Resume starts the timer when Resume calls Wake.
    if (!resumed_ || timer_->isActive())
        return;
    const bool anyRunning = std::any_of(properties_.begin(), properties_.end(),
                                        [](const TAnimationProperty* p) { return p->Running && !p->Paused(); });
    if (anyRunning)
        timer_->start();
}

bool TAnimateThread::TimerActive() const
{
    return timer_->isActive();
}

bool TAnimateThread::Step()
{
    bool changed = false;
    for (TAnimationProperty* property : properties_)
        if (!property->Paused() && property->Advance())
            changed = true;
    return changed;
}

void TAnimateThread::Tick()
{
    const bool changed = Step();
    if (onChange_)
        onChange_(*this, changed);
    // Announced after the step (which may have been a paint's), from copies: a callback may set
    // new targets or change the list.
    std::vector<std::function<void()>> settled;
    // std::exchange clears each flag as it is read, so one settlement is announced only once.
    for (TAnimationProperty* property : properties_)
        if (std::exchange(property->settled_, false) && property->onSettled_)
            settled.push_back(property->onSettled_);
    for (const auto& callback : settled)
        callback();
    const bool anyRunning = std::any_of(properties_.begin(), properties_.end(),
                                        [](const TAnimationProperty* p) { return p->Running && !p->Paused(); });
    if (!anyRunning)
        timer_->stop();
}

}  // namespace quillby
