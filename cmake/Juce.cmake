# JUCE, compiled once into the static library `juce` from the Debian package
# juce-modules-source (/usr/share/juce/modules). Every JUCE-based target of the tree links this
# one library instead of compiling the modules itself.
#
# JUCE's own CMake package (find_package(JUCE CONFIG)) offers INTERFACE targets whose module
# sources are compiled into each consumer again; that does not fit a tree of several static
# libraries, so the module translation units are listed here directly.
#
# The configuration macros decide class layouts and which code exists at all, so they are PUBLIC:
# every consumer sees the same settings as the library. JUCE is third-party code: built with -w,
# and its headers are SYSTEM includes so that they do not warn inside our targets either.
#
# A target that needs another module adds it to TARNIX_JUCE_MODULES below (with the modules it
# depends on); its JUCE_MODULE_AVAILABLE_* macro and system libraries follow from the list.

set(TARNIX_JUCE_MODULES_DIR "/usr/share/juce/modules"
    CACHE PATH "Folder holding the JUCE modules (juce_core, juce_gui_basics, ...)")

if(NOT EXISTS "${TARNIX_JUCE_MODULES_DIR}/juce_core/juce_core.h")
  message(FATAL_ERROR "JUCE modules not found in ${TARNIX_JUCE_MODULES_DIR} "
                      "(install the Debian package juce-modules-source)")
endif()

# In dependency order.
set(TARNIX_JUCE_MODULES
    juce_core
    juce_events
    juce_data_structures
    juce_audio_basics
    juce_audio_devices
    juce_audio_formats
    juce_graphics
    juce_gui_basics
    juce_gui_extra
    juce_opengl
    juce_audio_processors
    juce_audio_utils)

find_package(PkgConfig REQUIRED)
pkg_check_modules(TARNIX_FREETYPE REQUIRED IMPORTED_TARGET freetype2)

# Three modules are compiled from copies made in the build folder (build/juce-mended), in which
# a few lines of JUCE are mended; the library compiles the copy instead of the package's module.
# A copy is made again when the package changes; configuring fails when the text to mend is no
# longer there, so that a new JUCE is looked at again rather than compiled unmended. A mended
# file is written only when its text changed, and the copying leaves mended files alone: the
# module is not compiled again at every configuration. Only source files included by the
# module's own .cpp are mended, never a header that our code includes: every translation unit
# sees the same classes.
set(TARNIX_JUCE_MENDED_DIR "${CMAKE_BINARY_DIR}/juce-mended")

# tarnix_juce_mend(<module> <file in the module> <old text> <new text> [<old> <new> ...]):
# the file's mended text, kept until tarnix_juce_write_mends() writes every copy. One call per
# file: a second would start again from JUCE's text and drop the first call's mends.
function(tarnix_juce_mend module file)
  get_property(files GLOBAL PROPERTY "tarnix_juce_mended_files_${module}")
  if("${file}" IN_LIST files)
    message(FATAL_ERROR "${module}/${file} is mended twice in cmake/Juce.cmake: put its mends in "
                        "one call")
  endif()
  set(original "${TARNIX_JUCE_MODULES_DIR}/${module}/${file}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${original}")
  file(READ "${original}" text)
  # The texts hold semicolons: they are read one argument at a time (ARGVn), never as a list.
  math(EXPR last "${ARGC} - 1")
  foreach(old_at RANGE 2 ${last} 2)
    math(EXPR new_at "${old_at} + 1")
    set(old "${ARGV${old_at}}")
    set(new "${ARGV${new_at}}")
    string(FIND "${text}" "${old}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "JUCE no longer reads as expected in ${original}: look at the mend "
                          "made in cmake/Juce.cmake again, and mend the new text or drop it")
    endif()
    string(REPLACE "${old}" "${new}" text "${text}")
  endforeach()
  set_property(GLOBAL APPEND PROPERTY tarnix_juce_mended_modules "${module}")
  set_property(GLOBAL APPEND PROPERTY "tarnix_juce_mended_files_${module}" "${file}")
  set_property(GLOBAL PROPERTY "tarnix_juce_mended_text_${module}/${file}" "${text}")
endfunction()

# Copies each mended module once, without its mended files, then writes those that changed.
# Sets TARNIX_JUCE_MENDED_MODULES.
function(tarnix_juce_write_mends)
  get_property(modules GLOBAL PROPERTY tarnix_juce_mended_modules)
  list(REMOVE_DUPLICATES modules)
  foreach(module IN LISTS modules)
    set(copy "${TARNIX_JUCE_MENDED_DIR}/${module}")
    get_property(files GLOBAL PROPERTY "tarnix_juce_mended_files_${module}")
    set(excluded)
    foreach(file IN LISTS files)
      get_filename_component(name "${file}" NAME)
      list(APPEND excluded PATTERN "${name}" EXCLUDE)
    endforeach()
    file(COPY "${TARNIX_JUCE_MODULES_DIR}/${module}/" DESTINATION "${copy}" ${excluded})
    foreach(file IN LISTS files)
      get_property(text GLOBAL PROPERTY "tarnix_juce_mended_text_${module}/${file}")
      set(written "")
      if(EXISTS "${copy}/${file}")
        file(READ "${copy}/${file}" written)
      endif()
      if(NOT written STREQUAL text)
        file(WRITE "${copy}/${file}" "${text}")
      endif()
    endforeach()
  endforeach()
  set(TARNIX_JUCE_MENDED_MODULES "${modules}" PARENT_SCOPE)
endfunction()

# A ChildProcess whose output was read closed its pipe twice (fclose of the stream made on it,
# then close of the descriptor again). In a plug-in the second close takes whatever file another
# thread of the host opened in between under that number: a preset being read, the library's
# database. JUCE runs such a child when it makes its desktop without a settings daemon
# (gsettings for the theme), i.e. at an editor's first open.
tarnix_juce_mend(juce_core "native/juce_posix_SharedCode.h"
"        if (readHandle != nullptr)
            fclose (readHandle);

        if (pipeHandle != 0)
            close (pipeHandle);"
"        if (readHandle != nullptr)
            fclose (readHandle); // closes pipeHandle too
        else if (pipeHandle != 0)
            close (pipeHandle);")

# A window's frame timer ran for as long as the window lived, at the display's rate (100 Hz on
# a display that reports none): an idle editor woke JUCE's timer thread and the message thread
# 60 to 100 times a second to find nothing to paint. The timer now stops once a tick finds
# nothing to do: no frame listener, no region waiting for its paint and no paint in flight; one
# tick more lets the paint image go (JUCE releases it 3 s after its last use). A repaint or a new
# frame listener (a VBlankAttachment) starts it again.
#
# A window's paint was sent to the X server only at the frame timer's next tick, when JUCE looked
# for the server's note that the previous paint was done (a check that also flushes Xlib's
# output): what a frame painted reached the screen one frame late, and every tick while a paint
# was in flight paid a write and a read of the display's socket. A paint is now flushed as it is
# made, and a tick looks only at the events Xlib already holds; the note itself arrives through
# the display's descriptor, which the event loop serves.
#
# A display that reports no refresh rate (virtual displays, VNC servers) was painted at 100 frames
# a second, two thirds more ticks of both threads than the common display rate, for motion no one
# can see: such a display is now painted at 60.
#
# JUCE's desktop asked whether the system's theme is dark as it was made, at each editor's first
# open after the last instance had gone: without a settings daemon (no XSETTINGS: bare window
# managers, virtual displays) that runs gsettings, a fork of the whole host process and up to
# 200 ms of waiting, for an answer this product never uses. It is now asked when first wanted.
#
# Before each paint JUCE cleared the areas to paint in its image, also for an opaque window's
# component, which paints every pixel of them itself (the editor's view): a second fill of every
# changed area at every frame. Only a component that is not opaque has its areas cleared now.
#
# A window inside another program's window (a plug-in's editor in its host's window) never
# learned that it could not be seen: JUCE asked the window itself whether it was minimised, and a
# window manager minimises the host's top-level window, or the host hides it. A hidden editor
# went on painting every change and ticking its frames, and its components (the meters) went on
# moving. Such a window now watches the windows it lives in, up to the desktop (their mapping,
# their parent, WM_STATE), and counts as minimised while one of them is unmapped or iconified:
# its components hear of it as those of a minimised window do, it paints nothing and stops its
# frames, and it is painted whole when it can be seen again. Whether it is minimised is no
# longer a request to the server at each call (Component::isShowing).
#
# Those windows are other programs' (the host's, the window manager's frame around it), and any
# of them may be gone by the time a request about it reaches the server: a window manager that
# lets a host's window go puts it back on the desktop and destroys its frame before the news of
# the frame's end has been read. Xlib hands the X errors of every connection of the process to
# one handler, the host's, and a host may end on the first one (Ardour does). Every request about
# another program's window is now made under a trap of this connection's own (a hook of the
# display, never the process's handler): an error of those requests is dropped there, and a
# window that has gone is skipped. A new parent stops the watching only of the windows that left
# the chain; the windows that stay are not asked again.
tarnix_juce_mend(juce_gui_basics "native/juce_linux_Windowing.cpp"
"static int numAlwaysOnTopPeers = 0;"
"static int numAlwaysOnTopPeers = 0;

//==============================================================================
// Requests about windows of other programs (those a window inside another program's window
// lives in, up to the desktop), any of which may be gone by the time the request reaches the
// server. Xlib hands the errors of every connection of the process to one handler, a host's in a
// plug-in, and a host may end on the first one: while a trap lives, every core error of a request
// made meanwhile on this connection is dropped on the connection itself (a hook of the display,
// Xlib's XESetWireToError), and the requests are waited for before it goes, so that no error of
// theirs arrives later. A request that asks for a reply answers its failure (0) as usual: a
// window gone is skipped. Message thread, under the display's lock; a trap inside a trap adds
// nothing.
class ForeignWindowRequests
{
public:
    explicit ForeignWindowRequests (::Display* d)  : display (d)
    {
        if (display == nullptr || depth++ > 0)
            return;

        const auto& x = functions();

        if (x.setWireToError == nullptr || x.nextRequest == nullptr)
            return;

        trappedDisplay = display;
        trappedFrom = x.nextRequest (display);

        for (int code = firstCoreError; code <= lastCoreError; ++code)
            previous[code] = x.setWireToError (display, code, dropTrapped);

        installed = true;
    }

    ~ForeignWindowRequests()
    {
        if (display == nullptr || --depth > 0 || ! installed)
            return;

        X11Symbols::getInstance()->xSync (display, False);

        for (int code = firstCoreError; code <= lastCoreError; ++code)
            functions().setWireToError (display, code, previous[code]);

        trappedDisplay = nullptr;
    }

    JUCE_DECLARE_NON_COPYABLE (ForeignWindowRequests)

private:
    using WireToError = int (*) (::Display*, XErrorEvent*, void*);
    static constexpr int firstCoreError = 1;  // BadRequest
    static constexpr int lastCoreError = 17;  // BadImplementation

    struct Functions
    {
        WireToError (*setWireToError) (::Display*, int, WireToError) = nullptr;
        unsigned long (*nextRequest) (::Display*) = nullptr;
    };

    static const Functions& functions()
    {
        static const Functions loaded = []
        {
            static DynamicLibrary x11 (\"libX11.so.6\");
            Functions f;
            f.setWireToError = (decltype (f.setWireToError)) x11.getFunction (\"XESetWireToError\");
            f.nextRequest = (decltype (f.nextRequest)) x11.getFunction (\"XNextRequest\");
            return f;
        }();

        return loaded;
    }

    // Under the display's lock, on whatever thread reads the error.
    static int dropTrapped (::Display* d, XErrorEvent* error, void* wire)
    {
        if (d == trappedDisplay && error->serial >= trappedFrom)
            return False;

        const auto code = (int) error->error_code;
        auto* before = code >= firstCoreError && code <= lastCoreError ? previous[code] : nullptr;
        return before != nullptr ? before (d, error, wire) : True;
    }

    ::Display* const display;
    bool installed = false;

    static inline int depth = 0;
    static inline ::Display* trappedDisplay = nullptr;
    static inline unsigned long trappedFrom = 0;
    static inline WireToError previous[lastCoreError + 1] {};
};"
"        if (repainter != nullptr)
            repainter->repaint (area.getIntersection (bounds.withZeroOrigin()));
    }"
"        if (repainter != nullptr)
        {
            repainter->repaint (area.getIntersection (bounds.withZeroOrigin()));
            wakeVBlankTimer();
        }
    }

    void wakeVBlankTimer()
    {
        if (vBlankManager.isTimerRunning() && ! vBlankWaitsForImage)
            return;

        vBlankWaitsForImage = false;

        if (vBlankFrequencyHz > 0)
            vBlankManager.startTimerHz (vBlankFrequencyHz);
        else
            updateVBlankTimer();
    }"
"        void repaint (Rectangle<int> area)
        {"
"        bool hasPaintsToDo() const
        {
            return ! regionsNeedingRepaint.isEmpty()
                || XWindowSystem::getInstance()->getNumPaintsPendingForWindow (peer.windowH) > 0;
        }

        bool holdsImage() const    { return ! image.isNull(); }

        void repaint (Rectangle<int> area)
        {"
"                for (auto& i : originalRepaintRegion)
                   XWindowSystem::getInstance()->blitToWindow (peer.windowH, image, i, totalArea);"
"                for (auto& i : originalRepaintRegion)
                   XWindowSystem::getInstance()->blitToWindow (peer.windowH, image, i, totalArea);

                XWindowSystemUtilities::ScopedXLock xLock;
                X11Symbols::getInstance()->xFlush (XWindowSystem::getInstance()->getDisplay());"
"        if (repainter != nullptr)
            repainter->dispatchDeferredRepaints();
    }"
"        if (repainter != nullptr)
            repainter->dispatchDeferredRepaints();

        if (! vBlankListeners.isEmpty() || (repainter != nullptr && repainter->hasPaintsToDo()))
            return;

        if (repainter != nullptr && repainter->holdsImage())
        {
            // one tick more, when the image is due to go
            if (! vBlankWaitsForImage)
                vBlankManager.startTimer (3100);

            vBlankWaitsForImage = true;
            return;
        }

        stopFrames();
    }"
"            const auto frequencyToUse = newIntFrequencyHz != 0 ? newIntFrequencyHz : 100;"
"            const auto frequencyToUse = newIntFrequencyHz != 0 ? newIntFrequencyHz : 60;"
"            if (vBlankManager.getTimerInterval() != frequencyToUse)
                vBlankManager.startTimerHz (frequencyToUse);"
"            if (! vBlankManager.isTimerRunning() || frequencyToUse != vBlankFrequencyHz)
            {
                vBlankManager.startTimerHz (frequencyToUse);
                vBlankWaitsForImage = false;
            }

            vBlankFrequencyHz = frequencyToUse;"
"    LinuxVBlankManager vBlankManager { [this]() { onVBlank(); } };"
"    LinuxVBlankManager vBlankManager { [this]() { onVBlank(); } };
    int vBlankFrequencyHz = 0;
    bool vBlankWaitsForImage = false;"
"bool LinuxComponentPeer::isActiveApplication = false;"
"bool LinuxComponentPeer::isActiveApplication = false;

void juce_wakeVBlankTimer (ComponentPeer& peer)
{
    if (auto* linuxPeer = dynamic_cast<LinuxComponentPeer*> (&peer))
        linuxPeer->wakeVBlankTimer();
}"
"        if (auto* xSettings = windowSystem->getXSettings())
            xSettings->addListener (this);

        darkModeEnabled = windowSystem->isDarkModeActive();
    }"
"        if (auto* xSettings = windowSystem->getXSettings())
            xSettings->addListener (this);
    }"
"    bool isDarkModeEnabled() const noexcept  { return darkModeEnabled; }"
"    bool isDarkModeEnabled() const
    {
        if (! darkModeEnabled.has_value())
            darkModeEnabled = XWindowSystem::getInstance()->isDarkModeActive();

        return *darkModeEnabled;
    }"
"    bool darkModeEnabled = false;"
"    mutable std::optional<bool> darkModeEnabled;"
"                if (XWindowSystem::getInstance()->canUseARGBImages())
                    for (auto& i : originalRepaintRegion)"
"                if (XWindowSystem::getInstance()->canUseARGBImages() && ! peer.getComponent().isOpaque())
                    for (auto& i : originalRepaintRegion)"
"        windowH = instance->createWindow (parentToAddTo, this);
        parentWindow = parentToAddTo;"
"        windowH = instance->createWindow (parentToAddTo, this);
        parentWindow = parentToAddTo;

        if (parentWindow != 0)
            watchAncestors();"
"        repainter = nullptr;
        instance->destroyWindow (windowH);"
"        repainter = nullptr;
        stopWatchingAncestors();
        instance->destroyWindow (windowH);"
"    bool isMinimised() const override
    {
        return XWindowSystem::getInstance()->isMinimised (windowH);
    }"
"    bool isMinimised() const override
    {
        if (parentWindow != 0)
            return hiddenInItsParent;

        return XWindowSystem::getInstance()->isMinimised (windowH);
    }"
"    void repaint (const Rectangle<int>& area) override
    {"
"    void repaint (const Rectangle<int>& area) override
    {
        if (hiddenInItsParent)
            return; // painted whole when it can be seen again
"
"    void wakeVBlankTimer()
    {"
"    // A window inside another program's window (a plug-in's editor in its host's window) is not
    // minimised itself when it cannot be seen: a window it lives in is hidden or minimised. It
    // watches the windows it lives in, up to the desktop, and counts as minimised while one of
    // them is unmapped or iconified: its components hear of it as those of a minimised window
    // do, and it paints nothing and stops its frames until it can be seen again.
    void seeWindowStructureEvent (const XEvent& event)
    {
        if (parentWindow == 0)
            return;

        const auto window = event.xany.window;
        const auto watched = std::find (watchedAncestors.begin(), watchedAncestors.end(), window);

        if (window != windowH && watched == watchedAncestors.end())
            return;

        switch (event.type)
        {
            case DestroyNotify:
                if (watched != watchedAncestors.end())
                    watchedAncestors.erase (watched);

                return;

            case ReparentNotify:
                watchAncestors();
                break;

            case PropertyNotify: // WM_STATE only (juce_seeWindowStructureEvent)
            case MapNotify:
            case UnmapNotify:
                break;

            default:
                return;
        }

        checkWhetherHidden();
    }

    void wakeVBlankTimer()
    {"
"    void onVBlank()
    {"
"    void onVBlank()
    {
        if (hiddenInItsParent)
        {
            stopFrames();
            return;
        }
"
"    int vBlankFrequencyHz = 0;
    bool vBlankWaitsForImage = false;"
"    int vBlankFrequencyHz = 0;
    bool vBlankWaitsForImage = false;
    std::vector<::Window> watchedAncestors;
    bool hiddenInItsParent = false;

    // Every window between this one and the desktop's root, each asked for its mapping and
    // property changes (added to what this connection already asks of it: it may be one of this
    // program's windows). Windows that left the chain (a new parent) are let go; those that stay
    // are not asked again. Every request is made under a trap: a window gone meanwhile ends the
    // climb there, and no error of it reaches the process's handler.
    void watchAncestors()
    {
        auto* symbols = X11Symbols::getInstance();
        auto* display = XWindowSystem::getInstance()->getDisplay();
        XWindowSystemUtilities::ScopedXLock xLock;
        const ForeignWindowRequests foreign (display);
        std::vector<::Window> ancestors;

        for (auto window = windowH;;)
        {
            ::Window root = 0, parent = 0;
            ::Window* children = nullptr;
            unsigned int numChildren = 0;

            if (symbols->xQueryTree (display, window, &root, &parent, &children, &numChildren) == 0)
                break;

            if (children != nullptr)
                symbols->xFree (children);

            if (parent == 0 || parent == root)
                break;

            ancestors.push_back (parent);
            window = parent;
        }

        stopWatching ([&] (::Window window)
                      { return std::find (ancestors.begin(), ancestors.end(), window) == ancestors.end(); });

        for (auto window : ancestors)
        {
            if (std::find (watchedAncestors.begin(), watchedAncestors.end(), window) != watchedAncestors.end())
                continue;

            XWindowAttributes attributes;

            if (symbols->xGetWindowAttributes (display, window, &attributes) == 0)
                break; // gone, and the windows above it are no longer this one's

            symbols->xSelectInput (display, window, attributes.your_event_mask | StructureNotifyMask | PropertyChangeMask);
            watchedAncestors.push_back (window);
        }
    }

    void stopWatchingAncestors()
    {
        XWindowSystemUtilities::ScopedXLock xLock;
        const ForeignWindowRequests foreign (XWindowSystem::getInstance()->getDisplay());
        stopWatching ([] (::Window) { return true; });
    }

    // Asks nothing more of the watched windows that `leaves` names, unless another window of
    // this program watches them or is one of them (the only windows whose events it had asked
    // for before). Under the display's lock and a trap: a window may be gone.
    template <typename Leaves>
    void stopWatching (Leaves leaves)
    {
        auto* display = XWindowSystem::getInstance()->getDisplay();
        const auto watchedByAnother = [this] (::Window window)
        {
            for (auto i = ComponentPeer::getNumPeers(); --i >= 0;)
                if (auto* other = dynamic_cast<LinuxComponentPeer*> (ComponentPeer::getPeer (i)))
                    if (other != this && (other->windowH == window
                                          || std::find (other->watchedAncestors.begin(), other->watchedAncestors.end(), window)
                                               != other->watchedAncestors.end()))
                        return true;

            return false;
        };

        for (auto it = watchedAncestors.begin(); it != watchedAncestors.end();)
        {
            if (! leaves (*it))
            {
                ++it;
                continue;
            }

            if (! watchedByAnother (*it))
                X11Symbols::getInstance()->xSelectInput (display, *it, NoEventMask);

            it = watchedAncestors.erase (it);
        }
    }

    // Mapped, but a window it lives in is not, or one of them is iconified. A window unmapped
    // itself was hidden by its component, which knows. Under a trap: the windows it lives in
    // may be gone.
    bool cannotBeSeen() const
    {
        auto* windowSystem = XWindowSystem::getInstance();
        XWindowSystemUtilities::ScopedXLock xLock;
        const ForeignWindowRequests foreign (windowSystem->getDisplay());
        XWindowAttributes attributes;

        if (X11Symbols::getInstance()->xGetWindowAttributes (windowSystem->getDisplay(), windowH, &attributes) == 0)
            return false;

        if (attributes.map_state == IsUnviewable)
            return true;

        return std::any_of (watchedAncestors.begin(), watchedAncestors.end(),
                            [&] (::Window window) { return windowSystem->isMinimised (window); });
    }

    void stopFrames()
    {
        vBlankWaitsForImage = false;
        vBlankManager.stopTimer();
    }

    void checkWhetherHidden()
    {
        const auto hidden = cannotBeSeen();

        if (hidden == hiddenInItsParent)
            return;

        hiddenInItsParent = hidden;

        if (hidden)
            stopFrames();
        else
            component.repaint();

        handleMovedOrResized(); // its components hear of it as of a window minimised or restored
    }"
"void juce_wakeVBlankTimer (ComponentPeer& peer)
{
    if (auto* linuxPeer = dynamic_cast<LinuxComponentPeer*> (&peer))
        linuxPeer->wakeVBlankTimer();
}"
"void juce_wakeVBlankTimer (ComponentPeer& peer)
{
    if (auto* linuxPeer = dynamic_cast<LinuxComponentPeer*> (&peer))
        linuxPeer->wakeVBlankTimer();
}

// A window's mapping, parent or WM_STATE changed (or it went): the windows inside another
// program's window that live in it look whether they can still be seen.
void juce_seeWindowStructureEvent (const XEvent& event)
{
    switch (event.type)
    {
        case MapNotify:
        case UnmapNotify:
        case ReparentNotify:
        case DestroyNotify:
        case PropertyNotify:
            break;

        default:
            return;
    }

    if (event.type == PropertyNotify && event.xproperty.atom != XWindowSystem::getInstance()->getAtoms().state)
        return;

    for (auto i = ComponentPeer::getNumPeers(); --i >= 0;)
        if (auto* peer = dynamic_cast<LinuxComponentPeer*> (ComponentPeer::getPeer (i)))
            peer->seeWindowStructureEvent (event);
}")

# Xlib reads ahead: a request that waits for its reply (where the pointer is, a window's
# geometry) takes every event that came before the reply into Xlib's own queue, and the display's
# descriptor no longer shows them. JUCE served X events only when that descriptor was readable,
# so an event read ahead by a timer's or a paint's request (a key, a click, the pointer entering
# the window, the server's note that a paint is done) waited until the server sent something
# else: with an idle window, for good. The event loop now calls, after its callbacks on the
# message thread, a function that the window system names (juce_events), and the window system
# serves there what Xlib already holds.
#
# The event loop looked at its descriptors three times at each wake-up: once to see whether
# anything was pending, once asleep until something came, and once more to find what had come,
# which the sleep had already found. A loop that waits (the program's) now sleeps at once (a
# descriptor already ready ends the sleep at once) and serves what the sleep found.
#
# The callbacks found ready went into one list kept by the event loop, and the loop walked it
# while calling them: a loop run from inside one of them (a dialog opened by a click) cleared
# and filled the same list, and the outer loop then went on over what the inner one had left
# (calling a descriptor's callback again, or, when the inner list had outgrown the outer's, over
# freed memory). Each dispatch now walks a list of its own, kept from one call to the next.
tarnix_juce_mend(juce_events "native/juce_linux_Messaging.cpp"
"struct InternalRunLoop
{"
"// Set by a window system whose connection reads events ahead of its descriptor; called on the
// message thread after the event loop's callbacks, it serves what was read ahead.
void (*juce_serveEventsReadAhead)() = nullptr;

struct InternalRunLoop
{"
"        callbackStorage.clear();
        getFunctionsToCallThisTime (callbackStorage);

        // CriticalSection should be available during the callback
        for (auto& fn : callbackStorage)
            (*fn)();

        return ! callbackStorage.empty();"
"        // The list is this call's own while its callbacks run: a loop run from one of them (a
        // dialog's) dispatches into the kept storage, never into the list being walked.
        std::vector<SharedCallback> toCall;
        toCall.swap (callbackStorage);
        toCall.clear();
        beforeLook();
        getFunctionsToCallThisTime (toCall);

        if (! toCall.empty())
            Time::getMillisecondCounter(); // what the callbacks read approximately is now

        for (auto& fn : toCall)
            (*fn)();

        const auto anyCalled = ! toCall.empty();
        toCall.clear();

        if (toCall.capacity() > callbackStorage.capacity())
            callbackStorage.swap (toCall); // keeps the larger storage for the next call

        if (anyCalled && juce_serveEventsReadAhead != nullptr)
            juce_serveEventsReadAhead();

        return anyCalled;"
"        if (auto* callback = fn.get())
            (*callback)();"
"        if (auto* callback = fn.get())
        {
            Time::getMillisecondCounter(); // what the callback reads approximately is now
            (*callback)();

            if (juce_serveEventsReadAhead != nullptr)
                juce_serveEventsReadAhead();
        }"
"    InternalRunLoop::getInstance();
    InternalMessageQueue::getInstance();
}"
"    InternalRunLoop::getInstance();
    InternalMessageQueue::getInstance();

    if (auto* join = juce_timersJoinRunLoop.load())
        join();
}"
"void MessageManager::doPlatformSpecificShutdown()
{"
"void MessageManager::doPlatformSpecificShutdown()
{
    if (auto* leave = juce_timersLeaveRunLoop.load())
        leave();
"
"bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages)
{"
"// Sleeps until one of the event loop's descriptors is ready or timeoutMs have passed (message
// thread; called by a loop that runs for a given time when nothing is pending).
void juce_sleepUntilNextEvent (int timeoutMs)
{
    if (auto* runLoop = InternalRunLoop::getInstanceWithoutCreating())
    {
        InternalRunLoop::beforeLook();
        runLoop->sleepUntilNextEvent (timeoutMs);
    }
    else
        Thread::sleep (jmin (timeoutMs, 1));
}

bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages)
{"
"    bool sleepUntilNextEvent (int timeoutMs)
    {
        const ScopedLock sl (lock);
        return poll (pfds.data(), static_cast<nfds_t> (pfds.size()), timeoutMs) != 0;
    }"
"    bool sleepUntilNextEvent (int timeoutMs)
    {
        const ScopedLock sl (lock);
        return poll (pfds.data(), static_cast<nfds_t> (pfds.size()), timeoutMs) != 0;
    }

    // Sleeps until a descriptor is ready (at once when one is) or timeoutMs have passed, and
    // keeps what it found for the next dispatch, which then looks no more.
    void sleepAndKeepWhatIsReady (int timeoutMs)
    {
        beforeLook();
        const ScopedLock sl (lock);
        readyFound = poll (pfds.data(), static_cast<nfds_t> (pfds.size()), timeoutMs) > 0;
    }

    // Before the loop looks at its descriptors (not under its lock): the timers' descriptor is
    // set when this loop runs inside a timer's callback.
    static void beforeLook()
    {
        if (auto* setTimers = juce_timersBeforeLook.load())
            setTimers();
    }"
"        const ScopedLock sl (lock);

        if (! sleepUntilNextEvent (0))
            return;"
"        const ScopedLock sl (lock);

        if (! std::exchange (readyFound, false) && ! sleepUntilNextEvent (0))
            return;"
"    std::vector<pollfd> pfds;
"
"    std::vector<pollfd> pfds;
    bool readyFound = false; // the descriptors' revents are those of a sleep just ended
"
"            if (runLoop->dispatchPendingEvents())
                break;

            if (returnIfNoPendingMessages)
                return false;

            runLoop->sleepUntilNextEvent (2000);"
"            if (! returnIfNoPendingMessages)
                runLoop->sleepAndKeepWhatIsReady (2000);

            if (runLoop->dispatchPendingEvents())
                break;

            if (returnIfNoPendingMessages)
                return false;")

# The tick's look for the server's note that a paint is done: only at what Xlib already holds.
# The events Xlib read ahead are served after each callback of the event loop (above).
#
# Every painted area went to the server through memory shared with it, and the server sent a
# note when it had read it: the window painted nothing more until the note came, and the note
# woke the message thread once more each frame. A moving editor paints small areas (a knob, a
# meter, a key), cheaper to send in the paint's own request, which leaves nothing shared to wait
# for. An area of more than 256 by 256 pixels (a page, the whole window) still goes through the
# shared memory.
#
# Every event about a window's mapping, parent or WM_STATE goes first to the windows that live
# inside another program's window (above), before JUCE looks for the window it belongs to.
#
# A paint image in memory shared with the server asked the server to attach that memory without
# waiting for it: an image that went soon after (an editor closed just after its first paint)
# removed the memory before the server had attached it, and the server answered the attach, the
# paint and the detach with three X errors (a host that ends on X errors ends there). The image
# now waits for the attach as it is made (once per paint image, not per paint).
tarnix_juce_mend(juce_gui_basics "native/x11/juce_linux_XWindowSystem.cpp"
"namespace juce
{

#if JUCE_DEBUG && ! defined (JUCE_DEBUG_XERRORS)"
"#include <juce_events/native/juce_linux_EventLoopInternal.h>

namespace juce
{

#if JUCE_DEBUG && ! defined (JUCE_DEBUG_XERRORS)"
"bool XWindowSystem::initialiseXDisplay()"
"extern void (*juce_serveEventsReadAhead)();

// The display's callback returns once Xlib holds no event: served again after it, nothing is left.
static void serveXEventsReadAhead()
{
    auto* windowSystem = XWindowSystem::getInstanceWithoutCreating();
    auto* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;

    if (display == nullptr)
        return;

    {
        XWindowSystemUtilities::ScopedXLock xLock;

        if (X11Symbols::getInstance()->xEventsQueued (display, QueuedAlready) == 0)
            return;
    }

    LinuxEventLoopInternal::invokeEventLoopCallbackForFd (X11Symbols::getInstance()->xConnectionNumber (display));
}

bool XWindowSystem::initialiseXDisplay()"
"                                            } while (display != nullptr);
                                        });
"
"                                            } while (display != nullptr);
                                        });

    juce_serveEventsReadAhead = serveXEventsReadAhead;
"
"        LinuxEventLoop::unregisterFdCallback (X11Symbols::getInstance()->xConnectionNumber (display));"
"        juce_serveEventsReadAhead = nullptr;
        LinuxEventLoop::unregisterFdCallback (X11Symbols::getInstance()->xConnectionNumber (display));"
"        XWindowSystemUtilities::ScopedXLock xLock;

        XEvent evt;
        while (X11Symbols::getInstance()->xCheckTypedWindowEvent (display, windowH, shmCompletionEvent, &evt))"
"        XWindowSystemUtilities::ScopedXLock xLock;

        if (X11Symbols::getInstance()->xEventsQueued (display, QueuedAlready) == 0)
            return;

        XEvent evt;
        while (X11Symbols::getInstance()->xCheckTypedWindowEvent (display, windowH, shmCompletionEvent, &evt))"
"       #if JUCE_USE_XSHM
        if (isUsingXShm())
            XWindowSystem::getInstance()->addPendingPaintForWindow (window);
       #endif"
"       #if JUCE_USE_XSHM
        // A small area goes in the request itself: no note of the server's to wait for.
        const auto sharedPut = isUsingXShm() && (uint64) dw * dh > 256 * 256;

        if (sharedPut)
            XWindowSystem::getInstance()->addPendingPaintForWindow (window);
       #endif"
"        if (isUsingXShm())
            X11Symbols::getInstance()->xShmPutImage (display, (::Drawable) window, gc, xImage.get(), sx, sy, dx, dy, dw, dh, True);"
"        if (sharedPut)
            X11Symbols::getInstance()->xShmPutImage (display, (::Drawable) window, gc, xImage.get(), sx, sy, dx, dy, dw, dh, True);"
"void XWindowSystem::windowMessageReceive (XEvent& event)
{
    if (event.xany.window != None)
    {"
"void juce_seeWindowStructureEvent (const XEvent&);

void XWindowSystem::windowMessageReceive (XEvent& event)
{
    if (event.xany.window != None)
    {
        juce_seeWindowStructureEvent (event);
"
"                            if (X11Symbols::getInstance()->xShmAttach (display, &segmentInfo) != 0)
                                usingXShm = true;
                            else
                                jassertfalse;"
"                            if (X11Symbols::getInstance()->xShmAttach (display, &segmentInfo) != 0)
                            {
                                // The server attaches the memory before this image can go.
                                X11Symbols::getInstance()->xSync (display, False);
                                usingXShm = true;
                            }
                            else
                            {
                                jassertfalse;
                            }")
tarnix_juce_mend(juce_gui_basics "windows/juce_VBlankAttachement.cpp"
"void VBlankAttachment::updatePeer()"
"void juce_wakeVBlankTimer (ComponentPeer&);

void VBlankAttachment::updatePeer()"
"            peer->addVBlankListener (this);
"
"            peer->addVBlankListener (this);
            juce_wakeVBlankTimer (*peer);
")

# Before a component paints, JUCE looks through its children for opaque ones, to leave their
# area out of what the component paints, and through the children of every child that is not
# opaque. It looked within the bounds of everything the paint covers, not the areas themselves:
# a frame that repaints a knob at one end of the window and a meter at the other walked every
# component of the skin, at every level of the paint. A child outside the areas being painted
# cannot hide any of them; it is now passed over. What is painted is the same.
tarnix_juce_mend(juce_gui_basics "components/juce_Component.cpp"
"                auto newClip = clipRect.getIntersection (child.boundsRelativeToParent);

                if (! newClip.isEmpty())"
"                auto newClip = clipRect.getIntersection (child.boundsRelativeToParent);

                if (! newClip.isEmpty() && g.clipRegionIntersects (newClip + delta))")

# JUCE ran its timers from a thread of its own: at each due timer that thread woke, posted a
# message to the message thread and slept until the timers' callbacks were done, and it woke
# every 100 ms even with no timer running. A window's frames (a juce::Timer), the feed of a
# meter and every other timer thus woke two threads, three times a tick. On Linux the timers
# are now due on a timer descriptor that the message thread's event loop serves with the other
# descriptors (in a plug-in, the host's run loop serves it through the bridge that forwards
# JUCE's descriptors): a tick wakes the message thread once, and nothing wakes while no timer
# runs. What the timers do is unchanged: the same queue, the same callbacks on the message thread
# (at most 100 ms of them in one go, the rest at the next turn of the loop), a timer started from
# any thread. The descriptor follows the event loop when JUCE's message manager is deleted and
# made again. Where no descriptor can be made, JUCE's thread serves the timers as before.
#
# JUCE's thread took the time passed since its last count off every timer at its next count,
# including a timer started in between: a timer started up to 100 ms after that count had its
# first tick that much early (a 150 ms timer after 54 ms), and the first timers of a process
# counted from the thread's start. Each is now counted from its own start.
#
# Timers that keep ticking with a period of a whole number of 10 ms steps (a host's drains and
# polls, a plug-in's, a window's meters) come on the 10 ms steps of the monotonic clock, the same
# in every JUCE of the process, so that those due together share one wake-up: after each tick
# the next comes at the step nearest a period later. A start still counts its whole period from
# the start, so a one-shot delay stays exact. Started at random moments such timers woke the
# thread apart (an idle stand-alone program: 170 to 190 wake-ups a second for its 10, 20, 50 and
# 100 ms timers, now 100).
#
# The event loop also refreshes JUCE's approximate millisecond counter as it serves a descriptor,
# which that thread's 100 ms wake-ups did; the text editor's undo steps and the buttons' repeats
# read it.
#
# The descriptor is set once a tick's callbacks are done, not at each timer they restart. A
# dialog opened from inside a timer's callback (the preset bar's message that the library's
# files are damaged, or that a preset it loads cannot be opened) runs a loop of its own before
# they are done: every timer of the process stood still until it was closed. The event loop now
# asks the timers, before it looks at its descriptors, to set theirs when it runs inside their
# callbacks.
tarnix_juce_mend(juce_events "timers/juce_Timer.cpp"
"namespace juce
{

class Timer::TimerThread"
"#if JUCE_LINUX
 #include <sys/timerfd.h>
 #include <time.h>
#endif

namespace juce
{

#if JUCE_LINUX
// Called on the message thread by the event loop: once it is made, the timers' descriptor joins
// it; before it goes, the descriptor leaves it. Set by the timers once they exist.
std::atomic<void (*)()> juce_timersJoinRunLoop { nullptr };
std::atomic<void (*)()> juce_timersLeaveRunLoop { nullptr };
// Called on the message thread by the event loop before it looks at its descriptors: a loop run
// from inside a timer's callback (a dialog's) finds the descriptor set for the next timer.
std::atomic<void (*)()> juce_timersBeforeLook { nullptr };
#endif

class Timer::TimerThread"
"        timers.reserve (32);
        triggerAsyncUpdate();
    }

    ~TimerThread() override
    {"
"        timers.reserve (32);
       #if JUCE_LINUX
        timerFd = timerfd_create (CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
        lastTick = monotonicNanoseconds() / 1000000 * 1000000;
        juce_timersJoinRunLoop = [] { if (instance != nullptr) instance->joinRunLoop(); };
        juce_timersLeaveRunLoop = [] { if (instance != nullptr) instance->leaveRunLoop(); };
        juce_timersBeforeLook = [] { if (instance != nullptr) instance->setForALoopInsideTheCallbacks(); };
       #endif
        triggerAsyncUpdate();
    }

    ~TimerThread() override
    {
       #if JUCE_LINUX
        leaveRunLoop();

        if (timerFd >= 0)
            ::close (timerFd);
       #endif
"
"        const LockType::ScopedLockType sl (lock);

        while (! timers.empty())"
"        const LockType::ScopedLockType sl (lock);
       #if JUCE_LINUX
        // Once the callbacks are done, however they end, the descriptor is set for the next one.
        struct SetWhenDone
        {
            TimerThread& owner;
            ~SetWhenDone() { if (--owner.servingDepth == 0) owner.notify(); }
        } setWhenDone { *this };

        ++servingDepth;
       #endif

        while (! timers.empty())"
"    void callTimersSynchronously()
    {
        if (! isThreadRunning())"
"    void callTimersSynchronously()
    {
        if (! isThreadRunning() && ! timerFdInRunLoop)"
"            triggerAsyncUpdate();
        }

        callTimers();"
"            triggerAsyncUpdate();
        }

       #if JUCE_LINUX
        if (timerFd >= 0)
        {
            const LockType::ScopedLockType sl (lock);
            advanceCountdowns();
        }
       #endif

        callTimers();"
"        auto pos = timers.size();

        timers.push_back ({ t, t->timerPeriodMs });"
"       #if JUCE_LINUX
        if (timerFd >= 0)
            advanceCountdowns();
       #endif

        auto pos = timers.size();

        timers.push_back ({ t, countdownFor (t->timerPeriodMs, true) });"
"        auto lastCountdown = timers[pos].countdownMs;
        auto newCountdown = t->timerPeriodMs;"
"       #if JUCE_LINUX
        if (timerFd >= 0)
            advanceCountdowns();
       #endif

        auto lastCountdown = timers[pos].countdownMs;
        auto newCountdown = countdownFor (t->timerPeriodMs, true);"
"            auto* timer = first.timer;
            first.countdownMs = timer->timerPeriodMs;"
"            auto* timer = first.timer;
            first.countdownMs = countdownFor (timer->timerPeriodMs, false);"
"    void handleAsyncUpdate() override
    {
        startThread (Priority::high);
    }"
"    void handleAsyncUpdate() override
    {
       #if JUCE_LINUX
        if (timerFd >= 0)
        {
            joinRunLoop();
            return;
        }
       #endif

        startThread (Priority::high);
    }

   #if JUCE_LINUX
    // On the message thread, once its event loop exists.
    void joinRunLoop()
    {
        if (timerFd < 0 || timerFdInRunLoop)
            return;

        LinuxEventLoop::registerFdCallback (timerFd, [this] (int) { timerFdIsSet(); });

        const LockType::ScopedLockType sl (lock);
        timerFdInRunLoop = true;
        notify();
    }

    // On the message thread, before its event loop goes.
    void leaveRunLoop()
    {
        if (! timerFdInRunLoop)
            return;

        LinuxEventLoop::unregisterFdCallback (timerFd);

        const LockType::ScopedLockType sl (lock);
        timerFdInRunLoop = false;
    }

    int timerFd = -1;
    int64 lastTick = 0;           // the monotonic clock's nanoseconds the countdowns count from
    bool timerFdInRunLoop = false; // written on the message thread under the lock
    int servingDepth = 0;          // the callbacks run (and how deeply nested): the descriptor is
                                   // set once they are done, or for a loop run inside them

    static int64 monotonicNanoseconds() noexcept
    {
        timespec now {};
        clock_gettime (CLOCK_MONOTONIC, &now);
        return (int64) now.tv_sec * 1000000000 + (int64) now.tv_nsec;
    }

    // Under the lock: the countdown of a timer (re)started or just called. A start counts its
    // whole period from now (a one-shot delay stays exact). A timer that keeps ticking with a
    // period of a whole number of grid steps comes next at the step of the monotonic clock
    // nearest a period after this tick: on the same grid in every JUCE of the process (a host's
    // and its plug-ins'), such timers share their wake-ups.
   #endif
    int countdownFor (int periodMs, bool starting) const noexcept
    {
       #if JUCE_LINUX
        constexpr int64 gridMs = 10;

        if (starting || timerFd < 0 || periodMs < gridMs || periodMs % gridMs != 0)
            return periodMs;

        const auto nowMs = lastTick / 1000000;
        const auto onGrid = (nowMs + periodMs + gridMs / 2) / gridMs * gridMs;
        return (int) jmax ((int64) 1, onGrid - nowMs);
       #else
        ignoreUnused (starting);
        return periodMs;
       #endif
    }
   #if JUCE_LINUX

    // Under the lock: takes the whole milliseconds passed since the last tick off every countdown.
    void advanceCountdowns()
    {
        const auto elapsedMs = (monotonicNanoseconds() - lastTick) / 1000000;

        if (elapsedMs <= 0)
            return;

        lastTick += elapsedMs * 1000000;
        getTimeUntilFirstTimer ((int) jmin (elapsedMs, (int64) 1000000));
    }

    // Under the lock: sets the descriptor for the first timer's time, or clears it.
    void notify()
    {
        if (! timerFdInRunLoop)
        {
            if (timerFd < 0)
                Thread::notify();

            return;
        }

        if (servingDepth == 0)
            setDescriptor();
    }

    // On the message thread, as the event loop is about to look at its descriptors: inside a
    // timer's callback (a dialog opened from it runs a loop of its own), the descriptor is set
    // for the timers due meanwhile, which then tick in that loop.
    void setForALoopInsideTheCallbacks()
    {
        const LockType::ScopedLockType sl (lock);

        if (timerFdInRunLoop && servingDepth > 0)
            setDescriptor();
    }

    // Under the lock.
    void setDescriptor()
    {
        advanceCountdowns();

        itimerspec due {};

        if (! timers.empty())
        {
            const auto at = lastTick + (int64) jmax (0, timers.front().countdownMs) * 1000000;
            due.it_value.tv_sec = (time_t) (at / 1000000000);
            due.it_value.tv_nsec = (long) (at % 1000000000);

            if (due.it_value.tv_sec == 0 && due.it_value.tv_nsec == 0)
                due.it_value.tv_nsec = 1;
        }

        timerfd_settime (timerFd, TFD_TIMER_ABSTIME, &due, nullptr);
    }

    // On the message thread, when the descriptor is set, or for any other reason (a host's run
    // loop may call every descriptor's callback now and then): only a set one calls the timers.
    void timerFdIsSet()
    {
        uint64 expirations = 0;

        if (::read (timerFd, &expirations, sizeof (expirations)) != (ssize_t) sizeof (expirations))
            return;

        {
            const LockType::ScopedLockType sl (lock);
            advanceCountdowns();
        }

        callTimers();
    }
   #endif")

# A loop run for a given time (MessageManager::runDispatchLoopUntil: every modal dialog's and
# the native file chooser's loop) slept 1 ms whenever nothing was pending and looked again: a
# dialog left open woke the message thread a thousand times a second (2 % of a core on the
# stand-alone program's first start, where the audio settings wait for a device). On Linux it
# now sleeps in the event loop's own wait until one of its descriptors is ready (a message, a
# timer, the display) or its time is up; what it serves and when it returns are unchanged.
tarnix_juce_mend(juce_events "messages/juce_MessageManager.cpp"
"#if JUCE_MODAL_LOOPS_PERMITTED
bool MessageManager::runDispatchLoopUntil (int millisecondsToRunFor)"
"#if JUCE_MODAL_LOOPS_PERMITTED
#if JUCE_LINUX || JUCE_BSD
void juce_sleepUntilNextEvent (int timeoutMs);
#endif

bool MessageManager::runDispatchLoopUntil (int millisecondsToRunFor)"
"            if (! dispatchNextMessageOnSystemQueue (millisecondsToRunFor >= 0))
                Thread::sleep (1);"
"            if (! dispatchNextMessageOnSystemQueue (millisecondsToRunFor >= 0))
            {
               #if JUCE_LINUX || JUCE_BSD
                juce_sleepUntilNextEvent ((int) jlimit ((int64) 0, (int64) 1000,
                                                        endTime - Time::currentTimeMillis()));
               #else
                Thread::sleep (1);
               #endif
            }")

# Every JUCE text editor put a listener of its own among the desktop's global mouse listeners,
# only to know whether the last click was its own when clicks outside are to dismiss a virtual
# keyboard (off unless asked). While any global listener exists the desktop polls where the
# pointer is ten times a second, a round trip to the X server each, for mouse moves to make up
# for its listeners: an idle editor with a text field woke the message thread for it. The text
# editor's listener now joins the desktop only while that option is on. And the desktop asked
# the server where the pointer is at each mouse event, with no global listener to need it: it
# now asks only while one exists.
tarnix_juce_mend(juce_gui_basics "widgets/juce_TextEditor.cpp"
"    setWantsKeyboardFocus (true);
    recreateCaret();
}"
"    setWantsKeyboardFocus (true);
    recreateCaret();

    // Listens only while clicks outside dismiss a virtual keyboard (below). A C-style cast: the
    // listener is a private base of the member.
    Desktop::getInstance().removeGlobalMouseListener ((MouseListener*) &globalMouseListener);
}"
"void TextEditor::setClicksOutsideDismissVirtualKeyboard (bool newValue)
{
    clicksOutsideDismissVirtualKeyboard = newValue;
}"
"void TextEditor::setClicksOutsideDismissVirtualKeyboard (bool newValue)
{
    if (newValue != clicksOutsideDismissVirtualKeyboard)
    {
        auto* listener = (MouseListener*) &globalMouseListener;

        if (newValue)
            Desktop::getInstance().addGlobalMouseListener (listener);
        else
            Desktop::getInstance().removeGlobalMouseListener (listener);
    }

    clicksOutsideDismissVirtualKeyboard = newValue;
}")
tarnix_juce_mend(juce_gui_basics "desktop/juce_Desktop.cpp"
"    if (mouseListeners.size() == 0)
        stopTimer();
    else
        startTimer (100);

    lastFakeMouseMove = getMousePositionFloat();"
"    if (mouseListeners.size() == 0)
    {
        stopTimer();
        return;
    }

    startTimer (100);
    lastFakeMouseMove = getMousePositionFloat();")

# A look and feel that draws its alert boxes in a shape of its own (a tab above a lowered box)
# asks for a semi-transparent window (getAlertBoxWindowFlags), but an alert window was opaque, as
# every top-level window is, and an opaque component's window loses that flag. All that was left
# to such a look and feel was to make the alert non-opaque as it drew it, which made the alert's
# window again in the middle of its own paint: the paint went on with the window it had freed (a
# crash at the first paint of every alert: the file chooser's "New Folder" prompt, its question
# before a file is overwritten, its message that a folder could not be made). An alert window
# whose look and feel asks for a semi-transparent window is now not opaque from the moment it
# takes that look and feel, before it is shown; nothing changes its window while it paints.
tarnix_juce_mend(juce_gui_basics "windows/juce_AlertWindow.cpp"
"    const int newFlags = getLookAndFeel().getAlertBoxWindowFlags();

    setUsingNativeTitleBar"
"    const int newFlags = getLookAndFeel().getAlertBoxWindowFlags();

    // A look and feel that asks for a semi-transparent window draws a box of its own shape.
    setOpaque ((newFlags & ComponentPeer::windowIsSemiTransparent) == 0);
    setUsingNativeTitleBar")

# The file chooser's "New Folder" made the folder and left the chooser where it was, the new
# folder one unselected line among the others: the chooser now goes into the folder it made, so
# that the file being saved goes there (a folder that could not be made is said, as before).
tarnix_juce_mend(juce_gui_basics "filebrowser/juce_FileChooserDialogBox.cpp"
"        if (! parent.getChildFile (name).createDirectory())
            AlertWindow::showMessageBoxAsync (MessageBoxIconType::WarningIcon,
                                              TRANS (\"New Folder\"),
                                              TRANS (\"Couldn't create the folder!\"));
"
"        const auto folder = parent.getChildFile (name);

        if (! folder.createDirectory())
            AlertWindow::showMessageBoxAsync (MessageBoxIconType::WarningIcon,
                                              TRANS (\"New Folder\"),
                                              TRANS (\"Couldn't create the folder!\"));
        else
            content->chooserComponent.setRoot (folder); // the folder made is the one chosen
")

tarnix_juce_write_mends()

set(juce_sources)
set(juce_module_macros)
foreach(module IN LISTS TARNIX_JUCE_MODULES)
  if(module IN_LIST TARNIX_JUCE_MENDED_MODULES)
    list(APPEND juce_sources "${TARNIX_JUCE_MENDED_DIR}/${module}/${module}.cpp")
  else()
    list(APPEND juce_sources "${TARNIX_JUCE_MODULES_DIR}/${module}/${module}.cpp")
  endif()
  list(APPEND juce_module_macros "JUCE_MODULE_AVAILABLE_${module}=1")
endforeach()

add_library(juce STATIC ${juce_sources})
target_include_directories(juce SYSTEM PUBLIC "${TARNIX_JUCE_MODULES_DIR}")
target_compile_definitions(juce PUBLIC
  ${juce_module_macros}
  JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
  # A library inside a plug-in and a host program of our own: JUCE owns no application object.
  JUCE_STANDALONE_APPLICATION=0
  JUCE_DISPLAY_SPLASH_SCREEN=0
  # No network, no embedded browser, hence no libcurl and no GTK/WebKit.
  JUCE_USE_CURL=0
  JUCE_WEB_BROWSER=0
  # Menus and dialogs of the editor answer synchronously (PopupMenu::show, modal dialogs).
  JUCE_MODAL_LOOPS_PERMITTED=1
  # Audio devices of the stand-alone program: ALSA and JACK (libjack is loaded by JUCE's JACK
  # back end; its headers come from libjack-jackd2-dev).
  JUCE_ALSA=1
  JUCE_JACK=1
  # Only WAV and AIFF are read (waveform displays); Debian's JUCE ships no codec sources.
  JUCE_USE_FLAC=0
  JUCE_USE_OGGVORBIS=0
  JUCE_USE_MP3AUDIOFORMAT=0
  JUCE_USE_LAME_AUDIO_FORMAT=0
  # juce_audio_processors comes only with the audio thumbnail of juce_audio_utils: it hosts no
  # plug-in formats, and the audio CD classes of juce_audio_utils stay out.
  JUCE_PLUGINHOST_VST=0
  JUCE_PLUGINHOST_VST3=0
  JUCE_PLUGINHOST_AU=0
  JUCE_PLUGINHOST_LADSPA=0
  JUCE_PLUGINHOST_LV2=0
  JUCE_PLUGINHOST_ARA=0
  JUCE_USE_CDREADER=0
  JUCE_USE_CDBURNER=0
  # The JUCE debug checks follow the build type, the same in the library and every consumer.
  $<$<CONFIG:Debug>:_DEBUG=1>)
# The JACK client that JUCE's JACK devices open: named after the program that plays through them
# (Tarnix3), so that patchbays show what it is; a second instance gets JACK's usual suffix.
set_source_files_properties("${TARNIX_JUCE_MODULES_DIR}/juce_audio_devices/juce_audio_devices.cpp"
                            PROPERTIES COMPILE_DEFINITIONS "JUCE_JACK_CLIENT_NAME=\"Tarnix3\"")
target_compile_options(juce PRIVATE -w)
if(NOT TARNIX_SANITIZE_THIRD_PARTY)
  target_compile_options(juce PRIVATE -fno-sanitize=all)
endif()
# Debian's JUCE has its bundled codecs removed: zlib, libpng and libjpeg are the system's.
find_package(ZLIB REQUIRED)
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
target_link_libraries(juce PUBLIC PkgConfig::TARNIX_FREETYPE PNG::PNG JPEG::JPEG ZLIB::ZLIB
                      Threads::Threads ${CMAKE_DL_LIBS} rt)
if("juce_audio_devices" IN_LIST TARNIX_JUCE_MODULES)
  find_package(ALSA REQUIRED)
  target_link_libraries(juce PUBLIC ALSA::ALSA)
endif()
if("juce_opengl" IN_LIST TARNIX_JUCE_MODULES)
  find_package(OpenGL REQUIRED)
  target_link_libraries(juce PUBLIC OpenGL::GL)
endif()
