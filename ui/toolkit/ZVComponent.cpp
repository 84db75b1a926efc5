/*
 * Holds a view's unowned instance state and drops its event subscriptions when destroyed.
 */
#include "ZVComponent.h"

ZVComponent::ZVComponent (Local::State* instanceState)
    : state (instanceState)
{
    jassert (state != nullptr);
}

ZVComponent::~ZVComponent()
{
    unsubscribeFromEvents();
}

void ZVComponent::unsubscribeFromEvents()
{
    subscriber.unlinkAll();
}
