#pragma once

#include <cstdint>
#include <optional>

/** What the system knows of a window of ours embedded in a host's window: whether the host shows it,
    and who holds the keyboard. Message thread. */
namespace Platform
{
    /** False when the window, or a window that holds it (a host that hides its plug-in window
        instead of closing it), is unmapped or hidden, minimised, of no size, or gone; true
        otherwise, and whenever it cannot be told, so that a window never stops painting by mistake.
        The handle is a component peer's native handle. */
    bool isWindowOnScreen (void* nativeWindow);

    /** The window that has the keyboard now, when it is neither this window nor one inside it (the
        host's, to be handed back later); nothing when ours has it, when no window has it, or when
        it cannot be told. */
    std::optional<std::uintptr_t> getKeyboardOwnerElsewhere (void* nativeWindow);

    /** When this window or one inside it has the keyboard, hands it to an owner that
        getKeyboardOwnerElsewhere answered; does nothing when that owner has gone meanwhile. */
    void giveKeyboardBack (void* nativeWindow, std::uintptr_t owner);
}
