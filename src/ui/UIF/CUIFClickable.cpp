/*
 * Turns pointer, key and timer messages into press, release and click. Message drives a single
 * pressed flag: press and release change it and repaint, and clicked signals the parent before
 * running the click actions. The style decides whether a pointer click comes on the way down or
 * up, and the repeat mode whether a held press starts a timer. The press point, repeat count and
 * feedback picture are shared by all clickables, so they describe the latest press and not a
 * particular widget.
 */
#include "ui/UIF/CUIFClickable.h"

#include "ui/UIF/CUIFLoadableBitmapProvider.h"
#include "ui/UIF/CUIFPendingArea.h"
#include "ui/UIF/CUIFPresentationModel.h"
#include "ui/UIF/IUIFBitmapStreamFactory.h"

namespace UIF {

namespace {

constexpr std::int32_t kRepeatFirst = 9;
constexpr std::int32_t kRepeatPeriod = 7;
constexpr std::int32_t kLongPressTicks = 10;
constexpr char kFeedbackName[] = "pressed_feedback";

PegPoint s_pressPoint;
std::int32_t s_repeatCount = 0;

// The pressed-feedback picture, looked up once per registered factory at the first press.
struct Feedback {
    bool looked = false;
    std::uint32_t generation = 0;
    MMU::CRcPtr<CUIFLoadableBitmapProvider> picture;
};

Feedback& feedback()
{
    // Allocated once and not deleted, so no static destructor releases the picture at program
    // exit.
    static auto* state = new Feedback;
    return *state;
}

void lookUpFeedback()
{
    Feedback& f = feedback();
    const std::uint32_t generation = IUIFBitmapStreamFactory::getGeneration();
    if (f.looked && f.generation == generation) return;
    // Recorded before the search, so a missing factory or picture is not looked for at every
    // press, only after the generation changes.
    f.looked = true;
    f.generation = generation;
    f.picture = nullptr;
    IUIFBitmapStreamFactory* factory = IUIFBitmapStreamFactory::getInstance();
    if (factory && factory->exists(kFeedbackName)) f.picture = new CUIFLoadableBitmapProvider(kFeedbackName);
}

bool isActivationKey(std::int32_t key)
{
    return key == 13 || key == 32;
}

}  // namespace

CUIFClickable::CUIFClickable(int x, int y, int width, int height, std::uint16_t id, std::uint16_t style)
    : CUIFWidget(x, y, width, height, id, style)
{
    // The bits are added to the style passed in, so a widget that is to click on release has to
    // clear kStyleClickOnPress after construction.
    Style(Style() | kStyleClickOnPress | AF_HAND_CURSOR);
    AddStatus(kStatusClickable);
    SetSignals(1u << kSignalClicked);
}

CUIFClickable::CUIFClickable(const CUIFClickable& source)
    : CUIFWidget(source), m_repeatMode(source.m_repeatMode), m_options(source.m_options)
{
    if (!source.m_enableModel.isNull()) {
        m_enableModel = source.m_enableModel;
        // Sharing the pointer alone would not register the copy with the model; it has to attach
        // itself.
        m_enableModel->attach(this);
    }
}

CUIFClickable::~CUIFClickable()
{
    unbind(m_enableModel);
}

PegPoint CUIFClickable::getPressPoint()
{
    return s_pressPoint;
}

std::int32_t CUIFClickable::getRepeatCount()
{
    return s_repeatCount;
}

void CUIFClickable::setEnableModel(CUIFPresentationModel* model)
{
    bind(m_enableModel, model);
}

bool CUIFClickable::isEnabled()
{
    if (!m_enableModel.isNull() && !m_enableModel->isEnabled()) return false;
    if (!CUIFWidget::isEnabled()) return false;
    // With this option isVisible stays true, so the model's invisibility is reported here as
    // disabled. Having no presentation model counts as disabled too.
    if (hasOption(kOptionShowDisabledWhenInvisible)) {
        CUIFPresentationModel* model = getPresentationModel();
        return model && model->isVisible();
    }
    return true;
}

bool CUIFClickable::isVisible()
{
    return CUIFWidget::isVisible() || hasOption(kOptionShowDisabledWhenInvisible);
}

void CUIFClickable::clicked(std::int32_t)
{
    CheckSendSignal(kSignalClicked);
    runClickActions();
}

void CUIFClickable::press()
{
    if (m_pressed) return;
    // Looked up before the repaint is requested, so that drawContent and feedbackRect find the
    // picture.
    lookUpFeedback();
    m_pressed = true;
    invalidate(true);
}

void CUIFClickable::release()
{
    if (!m_pressed) return;
    m_pressed = false;
    invalidate(false);
    // The picture can reach beyond the widget, for example when pressed near an edge, so its area
    // is invalidated separately.
    const PegRect area = feedbackRect();
    if (!area.IsEmpty()) CUIFPendingArea::invalidateRect(area);
}

PegRect CUIFClickable::feedbackRect()
{
    CUIFLoadableBitmapProvider* picture = feedback().picture.get();
    PegBitmap* bitmap = picture ? picture->getBitmap() : nullptr;
    if (!bitmap) return PegRect();
    const int w = bitmap->wWidth;
    const int h = bitmap->wHeight;
    // A widget more than three times as wide or as high as the picture shows it around the press
    // point, others in their centre. For a 40 by 40 picture, a 200 by 50 widget pressed at (70,
    // 30) gives left 50, top 10; a 100 by 60 widget gives offsets 30 and 10.
    if (mReal.Width() > 3 * w || mReal.Height() > 3 * h)
        return PegRect::Sized(s_pressPoint.x - w / 2, s_pressPoint.y - h / 2, w, h);
    return PegRect::Sized(mReal.wLeft + (mReal.Width() - w) / 2, mReal.wTop + (mReal.Height() - h) / 2, w, h);
}

void CUIFClickable::drawContent()
{
    CUIFWidget::drawContent();
    if (!m_pressed || !isEnabled()) return;
    CUIFLoadableBitmapProvider* picture = feedback().picture.get();
    PegBitmap* bitmap = picture ? picture->getBitmap() : nullptr;
    if (!bitmap) return;
    const PegRect area = feedbackRect();
    // Lives to the end of the function and so covers the Bitmap call.
    IUIFBitmapProvider::CPin pin(bitmap);
    Bitmap(PegPoint{area.wLeft, area.wTop}, bitmap);
}

void CUIFClickable::stopRepeat()
{
    if (m_repeatMode == kAutoRepeat || m_repeatMode == kLongPress) KillTimer(kTimerRepeat);
}

int CUIFClickable::Message(const PegMessage& mesg)
{
    switch (mesg.wType) {
    case PM_LBUTTONDOWN:
        s_repeatCount = 0;
        s_pressPoint = mesg.Point;
        if (!m_pressed && isEnabled() && !isInMotion()) {
            press();
            notifyPressObservers(this);
            runPointerDownCBs(mesg.Point.x, mesg.Point.y);
            CapturePointer();
            // Tested after the callbacks, which may have hidden the widget; PM_HIDE would then
            // already have passed without stopping a timer set here.
            if (StatusIs(PSF_VISIBLE)) {
                if (m_repeatMode == kAutoRepeat) SetTimer(kTimerRepeat, kRepeatFirst, kRepeatPeriod);
                if (m_repeatMode == kLongPress) SetTimer(kTimerRepeat, kLongPressTicks, 0);
            }
            // A click on press may take the widget away (hiding it stops its timer, deleting it
            // too): nothing of it is touched after the click.
            if (Style() & kStyleClickOnPress) clicked(0);
        }
        return 0;
    case PM_LBUTTONUP:
        s_repeatCount = 0;
        if (StatusIs(PSF_OWNS_POINTER)) {
            while (StatusIs(PSF_OWNS_POINTER)) ReleasePointer();
            stopRepeat();
            runPointerUpCBs(mesg.Point.x, mesg.Point.y);
        }
        // False if the pointer left or a long press ended the press, so neither leads to a click
        // here. Releasing first lets click actions find isPressed() false.
        if (m_pressed) {
            release();
            if (!(Style() & kStyleClickOnPress) && isEnabled()) clicked(0);
        }
        return 0;
    case PM_POINTER_EXIT:
        if (m_pressed) release();
        KillTimer(kTimerRepeat);
        return 0;
    case PM_POINTER_ENTER:
        return 0;
    case PM_HIDE:
        if (m_pressed) release();
        KillTimer(kTimerRepeat);
        CUIFWidget::Message(mesg);
        return 0;
    case PM_POINTER_MOVE:
    case PM_CURRENT:
    case PM_NONCURRENT:
        CUIFWidget::Message(mesg);
        return 0;
    case PM_TIMER:
        if (mesg.lData != kTimerRepeat) break;
        if (m_pressed && isEnabled()) {
            if (m_repeatMode == kAutoRepeat) {
                // Counted up before the call: the press itself passes 0, and the repeats at ticks
                // 9, 16 and 23 pass 1, 2 and 3.
                clicked(++s_repeatCount);
            } else if (m_repeatMode == kLongPress) {
                notifyPressObservers(this);
                longPressed();
                // Clears m_pressed, so lifting the pointer after a long press does not click as
                // well.
                release();
            }
        }
        return 0;
    case PM_KEY:
        if (!isActivationKey(mesg.lData)) break;
        if (!m_pressed && isEnabled()) {
            // With click on press the key clicks at once and leaves m_pressed unset, so its
            // release adds no second click. Otherwise the key only presses, repeated key messages
            // are ignored while pressed, and PM_KEY_RELEASE clicks.
            if (Style() & kStyleClickOnPress) {
                clicked(s_repeatCount);
            } else {
                s_pressPoint = PegPoint{mClient.wLeft, mClient.wTop};
                press();
            }
        }
        return 0;
    case PM_KEY_RELEASE:
        if (!isActivationKey(mesg.lData)) break;
        if (StatusIs(PSF_OWNS_POINTER)) {
            ReleasePointer();
            KillTimer(kTimerRepeat);
        }
        if (m_pressed) {
            release();
            if (isEnabled()) clicked(s_repeatCount);
        }
        return 0;
    default:
        break;
    }
    return CUIFWidget::Message(mesg);
}

void CUIFClickable::CParentActionAction::execute(PegThing* source)
{
    PegThing* parent = source ? source->Parent() : nullptr;
    // The cast below is valid only for a widget, so this test has to come first.
    if (!isWidget(parent)) return;
    auto* widget = static_cast<CUIFWidget*>(parent);
    if (widget->getKind() == kActionButton) widget->runClickActions();
}

}  // namespace UIF
