#pragma once
// The base of every visible element a UI description builds: labels and panels, the standard
// widgets, dialogs and the plug-in's root view.
//
// One object joins four parts:
// - a JUCE component (bounds, children, mouse events, painting);
// - an ADrawable, the look without images (background, border, text), plus extra drawables
//   painted after the text;
// - Slots and Signals, the named slots and signals that the description's connections join.
// On top of these it keeps:
// - a registry of its children with their bounds as fractions of its own size; it owns the
//   registered children and places them again whenever it is resized (ResizeChildren: each
//   edge is int(size x fraction + 0.5));
// - a set of ISmartComponentListener observers (not owned), told about mouse events, resizes,
//   moves, visibility changes (which they may veto) and its destruction;
// - named images (background, hover background, the widgets' own images and strips), looked up
//   through the image manager by template path, so they follow skin and size changes;
// - a snapshot that replaces its painting and its descendants' while an animation runs, and a
//   buffer image that replaces its own painting while it exists;
// - the common settings the description gives every component (hover and foreground colours,
//   URL, bounds checking and saving, hit testing).
//
// Signals: "ComponentChanged" (text; emitted by derived components), "MouseDown" (its name),
// "MouseDownVoid", "MouseUpVoid", "IsVisible" and "IsNotVisible" (after an open or close, vetoed
// or not), "HeightChanged" and "WidthChanged" (after a resize, height first),
// "ComponentDraggedY" (the mouse y of a drag).
// Slots: "SetSkin", "UpdateOnColorChanged", "SetText", "SetTextColor", "SetBackgroundColor",
// "SetBorderColor" (colours as hexadecimal AARRGGBB texts; unreadable text is no colour),
// "OpenComponent", "CloseComponent", "OpenComponentVoid", "CloseComponentVoid",
// "OpenOrCloseVoid" (a toggle), "OpenOrClose", "CloseOrOpen", "SetHeight", "SetWidth",
// "SimulateMouseDown", "SetEnabled" (value > 0) and "SetDisabled" (enabled for values below 1).
// Every slot calls the virtual operation of the same meaning, so an override changes the slot.
//
// Mouse events: each handler writes a "gui_event" log line describing where the event happened
// and emits its signals whatever the state; a disabled component (itself or an ancestor) tells
// its listeners nothing of presses, releases, clicks, drags and moves. The click comes on
// release, or on press when mClickOnMouseDown is set. A press on a component with a URL opens
// it (UrlLauncher). The handlers are the boundary to JUCE's event loop: an exception thrown by a
// listener or a connected slot is logged and goes no further, and a listener may delete the
// component (the notification loop then stops).
//
// Lifetime: the parent that registered a child (AddChildComponentEntry) deletes it with itself,
// after telling its own listeners; children go in registration order, each with its subtree.
// A child taken back with RemoveChildEntry belongs to the caller.
//
// Painting never throws: a failure inside PaintComponent is logged and the frame goes on.
//
// Message thread only, as JUCE components are; nothing is locked. RenderOpenGL runs from the
// root view's OpenGL render callback.

#include "jucemeridanelib/declarativeui/components/ISmartComponentListener.h"
#include "jucemeridanelib/declarativeui/components/OpenGLContextHolder.h"
#include "jucemeridanelib/declarativeui/drawables/ADrawable.h"
#include "jucemeridanelib/declarativeui/signals/Signals.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Meridane {
namespace JuceMeridaneLib {
namespace DeclarativeUI {

class SmartComponent : public juce::Component, public ADrawable, public Slots, public Signals
{
public:
    // Bits of mOptions, copied from the builder's options.
    static constexpr unsigned int kOptionDebugDisplay = 1u;      // outlines, louder mouse log
    static constexpr unsigned int kOptionStrictParamNames = 2u;  // read by the builder only
    // Image names of the background images.
    static constexpr const char* kBackgroundImage = "bg-image";
    static constexpr const char* kBackgroundHoverImage = "bg-image-hover";
    // The root view's name; with the debug display it is outlined and named.
    static constexpr const char* kRootWindowName = "RootWindow";
    // The key of the component's name in the state properties.
    static constexpr const char* kStateName = "name";
    // Default lowest image alpha (of 1) that counts as a hit for image-shaped widgets: 64/255.
    static constexpr float kDefaultAlphaHitTestThreshold = 64.0f / 255.0f;
    // The default disabled look: dark grey at alpha 0.83.
    static constexpr juce::uint32 kDefaultDisableColour = 0xD4555555u;

    using StateProperties = std::map<std::string, std::string>;

    // One registered child. The fractions are of the parent's size at registration; a parent
    // without size yet keeps the child's pixel bounds instead (mHasFractions false) and turns
    // them into fractions at its first size.
    struct ChildEntry
    {
        std::string mName;
        std::unique_ptr<SmartComponent> mComponent;
        double mRelX = 0.0;
        double mRelY = 0.0;
        double mRelW = 0.0;
        double mRelH = 0.0;
        bool mHasFractions = true;
        juce::Rectangle<int> mPixelBounds;
    };

    // One image of the component: the attribute name ("bg-image", "img-off", ...) and the path
    // the image manager gave (found folder + template, placeholders kept).
    struct ImageEntry
    {
        std::string mName;
        std::string mPath;
    };

    // The name becomes the JUCE component's name and the drawable's.
    explicit SmartComponent(const std::string& name);
    ~SmartComponent() override;

    // ---- JUCE operations ------------------------------------------------------------------
    void mouseMove(const juce::MouseEvent& event) override;
    void mouseEnter(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void mouseDoubleClick(const juce::MouseEvent& event) override;
    // Stores the request in mVisible, asks every listener (all of them; one false vetoes), and
    // unless vetoed shows or hides the component, tells the listeners of it and of its visible
    // registered descendants (NotifyVisibilityChanged), and runs visibilityChanged on every
    // registered child.
    void setVisible(bool shouldBeVisible) override;
    // The snapshot while drawing as an image; nothing while an ancestor does; else
    // PaintComponent.
    void paint(juce::Graphics& g) override;
    void paintOverChildren(juce::Graphics& g) override;
    // ResizeChildren, then the listeners.
    void resized() override;
    void moved() override;

    // ---- Operations for derived classes -----------------------------------------------------
    // Called by the builder once the element's children are built.
    virtual void UpdateAfterChildrenLoading() {}
    // Called by the builder on every named component once the interface and its actions exist.
    virtual void InitAfterAllGUILoaded(SmartComponent* /*root*/) {}
    // The builder's last pass on every named component.
    virtual void InitAsynchronouslyAtTheEnd() {}
    // The component's own painting: buffer image if any; else background (hover colour while
    // the mouse is over the enabled component itself), background image (an SVG is drawn in
    // the text colour), border, the debug outline of the root, text, extra drawables, and the
    // foreground colour over all of it.
    virtual void PaintComponent(juce::Graphics& g);
    virtual void PaintComponentOverChildren(juce::Graphics&) {}
    // Adds the texts the component paints itself, in its own coordinates: by default the
    // drawable's text; widgets that draw further texts (scales, editors) add theirs.
    virtual void AppendDrawnTexts(std::vector<DrawnText>& ioTexts) const;
    // Recurses into the SmartComponent children in child order; an OpenGL-rendered child first
    // gets its viewport inside the context's component (origin bottom left). Nothing while the
    // component is not showing.
    virtual void RenderOpenGL();
    virtual void OpenGLContextCreated();
    virtual void OpenGLContextClosing();
    // Copies the parent's context record when the parent is a SmartComponent.
    virtual void UpdateOpenGLContextFromParent();
    // Gives the component's size to its drawable part and to every extra drawable.
    virtual void UpdateDrawablesSize();
    // Places every resizing registered child from its fractions (int(size x fraction + 0.5)),
    // updates the drawables, then emits "HeightChanged" and "WidthChanged".
    virtual void ResizeChildren();
    virtual void SetIsResizing(bool isResizing);
    // The image manager's skin becomes the name (its placeholder images reload on a change),
    // then ReloadImages and a repaint.
    virtual void SetSkin(const std::string& skinName);
    // Refreshes the skin colours of the drawable part and the extra drawables (a skin or style
    // the colour table lacks is logged and leaves the colour), then of every registered child.
    virtual void ReloadImages();
    // The image manager's size name becomes `sizeName`; the text is for derived classes.
    virtual void SetImageSize(const std::string& text, const std::string& sizeName);
    virtual void SetHeight(int height);
    virtual void SetWidth(int width);
    // The largest height the component may take; the root view answers the display's.
    virtual int GetMaxHeight();
    virtual void UpdateOnColorChanged() {}
    // Visibility with a veto: setVisible, then "IsVisible" / "IsNotVisible" whether vetoed or
    // not. The text is for derived classes.
    virtual void OpenComponent(const std::string& text);
    virtual void CloseComponent(const std::string& text);
    // Value above 0 opens, else closes; CloseOrOpen the other way round.
    virtual void OpenOrClose(int value);
    virtual void CloseOrOpen(int value);
    virtual bool GetShouldSaveBounds();
    virtual void SetShouldSaveBounds(bool shouldSave);
    // A width or height of 0 or less takes the image's, read from its file header.
    virtual void SetSizeFromImage(const std::string& imageName);
    // {"name": the component's name}; derived classes add their keys.
    virtual StateProperties GetStateProperties();
    // Renames the component from "name" (the registries keep the old name); without it, a
    // located error line and false.
    virtual bool SetStateProperties(const StateProperties& state);

    // ---- Common attributes of the description -----------------------------------------------
    // Reads the attributes every component element shares onto `component`, which its factory
    // has just made and the builder has added to its parent (before it registers it there):
    // predefined style, "bg-image", position and size ("offset-x", "offset-y", "x", "y", "w", "h":
    // expressions with the position macros below), bounds checking and saving, resizing,
    // buffering, opacity, the bounds check against the parent, hit testing, mouse interception,
    // "bg-image-hover", colours, "disable", "url", "tooltip", "hide", "hide-if-hosted",
    // "dropshadow", then the drawing attributes and the extra drawables of a "graphics" child.
    //
    // Works on a copy of the context whose macros describe this component's surroundings:
    // "PW"/"PH" the parent's size, "PXB"/"PXE"/"PYB"/"PYE" the left, right, top and bottom edges
    // of the sibling registered last, "FILL" the room left right of x (while "w" is read) or
    // below y (while "h" is read). Throws CException on an error, leaving the component partly
    // configured. Message thread, during the build.
    static void GetSmartComponentAttribute(XmlNode* node, SmartComponent* component,
                                           const UIBuilderContext& context);
    // The same without the copy: the macros are set in `context` itself and put back as they
    // were when the reading ends (the builder's way, whose macros are all -1 between
    // components).
    static void ReadSmartComponentAttribute(XmlNode* node, SmartComponent* component,
                                            UIBuilderContext& context);

    // ---- Child registry ---------------------------------------------------------------------
    // Registers (and takes ownership of) a child that already has its bounds and is a JUCE
    // child of this component; it becomes the previous component. Null, or a child already
    // registered, is refused with an error line.
    void AddChildComponentEntry(SmartComponent* child);
    // The child of the index-th entry; null outside the registry.
    SmartComponent* GetChild(int index) const;
    int GetNbChildren() const { return static_cast<int>(mChildren.size()); }
    // The first registered child of that name (exact); with `recursive`, depth first through
    // the registered children. A top-level search (depth 0) that finds nothing logs an info
    // line in "gui" and gives null.
    SmartComponent* FindChildComponent(const std::string& name, bool recursive, int depth) const;
    // The child registered last (FindChildComponent of mLastChildName).
    SmartComponent* GetPreviousComponent() const;
    // The fractions of every entry of `child` from pixels of the drawable size last given
    // (UpdateDrawablesSize); pixels are kept until there is a size.
    void SetChildRelativeBounds(const SmartComponent* child, int x, int y, int w, int h);
    // The entry's fractions, for layouts and tests; false when the child is not registered or
    // its fractions wait for a size.
    bool GetChildRelativeBounds(const SmartComponent* child, double& x, double& y, double& w,
                                double& h) const;
    // Takes the first entry of that name out of the registry and gives its child to the caller.
    std::unique_ptr<SmartComponent> RemoveChildEntry(const std::string& name);
    // Deletes every registered child.
    void ClearChildrenEntries();

    // ---- Listeners --------------------------------------------------------------------------
    // Each listener is kept once.
    void AddListener(ISmartComponentListener* listener);
    void RemoveListener(ISmartComponentListener* listener);
    bool HasListener(ISmartComponentListener* listener) const
    {
        return mListeners.count(listener) != 0;
    }

    // ---- Drawables, snapshot, buffer --------------------------------------------------------
    // Takes ownership; painted after the text, in the order added.
    void AddDrawable(IDrawable* drawable);
    int GetNbExtraDrawables() const { return static_cast<int>(mExtraDrawables.size()); }
    IDrawable* GetExtraDrawable(int index) const;
    // On: takes a snapshot of the component and its children at the main display's scale and
    // paints only it from then on (descendants skip their painting). Off: paints normally
    // again; the snapshot stays in memory until the next on.
    void SetDrawAsImage(bool on);
    bool DrawsAsImage() const { return mDrawAsImage || mAncestorDrawsAsImage; }
    const juce::Image& GetSnapshot() const { return mSnapshot; }
    // A new cleared ARGB image of the component's size (at least 1 x 1) with a graphics context
    // drawing into it; while it exists it replaces the component's own painting.
    void CreateBufferImage();
    // CreateBufferImage, then its graphics: every call starts from a cleared buffer.
    juce::Graphics& GetBufferGraphics();
    void ReleaseBufferImage();
    bool HasBufferImage() const { return mBufferImage != nullptr; }

    // ---- Images -----------------------------------------------------------------------------
    // Registers (or repoints) the image of a name from a template path; false for an empty
    // template or a file that is not found.
    bool SetImage(const std::string& name, const std::string& templatePath, bool warn);
    // Registers an image strip of `frameCount` frames: numbered frame files, or one picture of
    // stacked frames that the image manager cuts in memory. False for an empty template, a
    // frame count below 1, a missing file, or a picture that cannot be cut into that many
    // frames; nothing is registered then.
    bool AddImageStrip(const std::string& name, const std::string& templatePath, int frameCount);
    // The image of the name, owned by the image manager (fetch it again after a skin or size
    // change); null when the name is not registered.
    juce::Image* GetImageByName(const std::string& name);
    // Frame `index` (from 1) of the strip registered under the name; a null image otherwise.
    juce::Image GetImageEntry(const std::string& name, int index);
    // The size written in the image file's header; false without entry or readable header.
    bool GetImageSize(const std::string& name, int& width, int& height);
    // "bg-image" with a warning when missing, then SetSizeFromImage.
    bool SetBackgroundImage(const std::string& templatePath);
    bool SetBackgroundHoverImage(const std::string& templatePath);
    juce::Image* GetBackgroundImage() { return GetImageByName(kBackgroundImage); }
    juce::Image* GetBackgroundHoverImage() { return GetImageByName(kBackgroundHoverImage); }
    std::string GetBackgroundImagePath() const;
    const std::vector<ImageEntry>& GetImageEntries() const { return mImageEntries; }

    // ---- Settings ---------------------------------------------------------------------------
    // Hovering repaints only when the colour is not fully transparent.
    void SetHoverColour(juce::Colour colour);
    juce::Colour GetHoverColour() const { return mHoverColour; }
    void SetForegroundColour(juce::Colour colour) { mForegroundColour = colour; }
    juce::Colour GetForegroundColour() const { return mForegroundColour; }
    // The address a press opens; the cursor becomes a pointing hand.
    void SetUrl(const std::string& url);
    const std::string& GetUrl() const { return mUrl; }
    bool GetCheckBounds() const { return mCheckBounds; }
    void SetCheckBounds(bool check) { mCheckBounds = check; }
    bool GetIsResizing() const { return mIsResizing; }
    bool GetRendersWithOpenGL() const { return mRendersWithOpenGL; }
    void SetRendersWithOpenGL(bool on) { mRendersWithOpenGL = on; }
    juce::DropShadowEffect& GetDropShadow() { return mDropShadow; }
    const std::string& GetLastChildName() const { return mLastChildName; }

    // Tells the listeners whether the component is showing, then the visible registered
    // children, recursively (hidden subtrees are skipped).
    void NotifyVisibilityChanged(bool showing);
    // "Component <name> (x:<x>,y:<y>)(w:<w>,h:<h>)" and, with a parent,
    // " Parent <name> (w:<w>,h:<h>)".
    std::string GetDebugDescription(int x, int y) const;
    std::string GetComponentName() const { return getName().toStdString(); }

    // Read and written directly by the builder, widgets, layouts and animations.
    // The visibility last asked for (before any veto).
    bool mVisible = true;
    // The click is sent on mouse down instead of mouse up.
    bool mClickOnMouseDown = false;
    juce::Colour mDisableColour{kDefaultDisableColour};
    // Image-shaped widgets accept every point.
    bool mAlphaHitTestOff = false;
    float mAlphaHitTestThreshold = kDefaultAlphaHitTestThreshold;
    unsigned int mOptions = 0;
    OpenGLContextHolder* mOpenGLContext = nullptr;

protected:
    // Runs `notify` for every listener still registered, stopping when the component is
    // deleted meanwhile; false when it was.
    template <typename Notify>
    bool NotifyListeners(Notify&& notify);

    // The base signals and slots listed above, one table for every component: a lookup makes
    // the entry it asks for.
    bool FindBuiltInSignal(const std::string& name, SignalSlotInfo* info) const override;
    bool FindBuiltInSlot(const std::string& name, SignalSlotInfo* info) const override;

private:
    void PaintBackgroundImage(juce::Graphics& g, bool mouseOver);
    // Runs a mouse handler's body; an exception is logged and goes no further.
    template <typename Body>
    void GuardMouseEvent(const char* what, Body&& body);
    // Writes a "gui_event" line when the level is enabled.
    void LogMouseEvent(int level, const char* what, const juce::MouseEvent& event) const;
    ImageEntry* FindImageEntry(const std::string& name);
    const ImageEntry* FindImageEntry(const std::string& name) const;
    void ComputeFractions(ChildEntry& entry, double width, double height) const;

    bool mDrawAsImage = false;
    bool mAncestorDrawsAsImage = false;
    juce::Image mSnapshot;
    juce::Colour mForegroundColour;
    juce::Colour mHoverColour;
    std::string mUrl;
    bool mCheckBounds = true;
    bool mShouldSaveBounds = true;
    bool mRendersWithOpenGL = false;
    juce::DropShadowEffect mDropShadow;
    std::vector<ImageEntry> mImageEntries;
    std::unique_ptr<juce::Image> mBufferImage;
    std::unique_ptr<juce::Graphics> mBufferGraphics;
    std::vector<std::unique_ptr<IDrawable>> mExtraDrawables;
    std::set<ISmartComponentListener*> mListeners;
    std::vector<ChildEntry> mChildren;
    bool mIsResizing = true;
    std::string mLastChildName;
    // An SVG background recoloured for this component (the image manager's drawing is shared
    // by every component that shows the file, so it is never recoloured in place).
    std::unique_ptr<juce::Drawable> mSvgCopy;
    const juce::Drawable* mSvgSource = nullptr;
    std::string mSvgPath;
    juce::Colour mSvgColour;

    // The base signals above. Most components are never connected, so the signal objects are
    // made together when a lookup first asks for one of them; until then emitting one reaches
    // no slot, as an unconnected signal would.
    struct BaseSignals
    {
        SignalVoidString mComponentChanged;
        SignalVoidString mMouseDownSignal;
        SignalVoidVoid mMouseDownVoid;
        SignalVoidVoid mMouseUpVoid;
        SignalVoidVoid mIsVisible;
        SignalVoidVoid mIsNotVisible;
        SignalVoidInt mHeightChanged;
        SignalVoidInt mWidthChanged;
        SignalVoidInt mComponentDraggedY;
    };
    BaseSignals& GetBaseSignals() const;
    mutable std::unique_ptr<BaseSignals> mBaseSignals;
};

template <typename Notify>
bool SmartComponent::NotifyListeners(Notify&& notify)
{
    if (mListeners.empty())
        return true;
    const juce::Component::SafePointer<SmartComponent> self(this);
    const std::vector<ISmartComponentListener*> listeners(mListeners.begin(), mListeners.end());
    for (ISmartComponentListener* listener : listeners)
    {
        if (self == nullptr)
            return false;
        if (mListeners.count(listener) != 0)
            notify(listener);
    }
    return self != nullptr;
}

}  // namespace DeclarativeUI
}  // namespace JuceMeridaneLib
}  // namespace Meridane
