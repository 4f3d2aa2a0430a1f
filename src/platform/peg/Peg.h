// The GUI kit of the machine's display, our own small stand-in for the embedded kit the UI
// is written against, with only what the UI calls, in the kit's own names:
//
//   PegTypes.h               points, rectangles, colours, brushes, status and style bits
//   PegMessage.h             the message record and the message types
//   PegThing.h               things and their tree, drawing entry points, timers, capture
//   PegPresentationManager.h the root, the presentation loop, routing of input, modal loops
//   PegMessageQueue.h        the message queue with folding, purging and the timer list
//   PegWindow.h              windows, dialogs and the modal message window
//   PegScreen.h, L32Screen.h the 32-bit screen: drawing and display buffers, primitives
//   PegBitmap.h              bitmap records, screen captures, the bitmap pool and its hooks
//   PegFont.h                font records (pages of glyph strikes) and the built-in fonts
//   PegImageConvert.h        the PNG, GIF and BMP converters (PegPngConvert.h, ...)
//
// The kit's operations that the UI names with a capital (Message, Draw, Add, Remove, ...) keep
// it; the three screen operations a host overrides are memoryToScreen, readPixel and
// setPalette. Everything runs on the window thread.
//
// One name per thing in the UI framework: where two names are in use for one operation, the
// one given where the operation is defined is used by every caller:
//   IUUIMGR::getWinThread (not getWindowThread);
//   the bitmap provider's slots isAnimated, startAnimation, toggleAnimation and onPointer
//     (not isLoaded, watch, toggle and hitTest);
//   the bitmap watcher's watch, unwatch, togglePlay, onBitmapChanged and wantsPlayPause
//     (not linkProvider, unlinkProviders, notifyClick, offerMove);
//   CUIFModel::getBitmapProvider, getLabelTextProvider, getNumericValueProvider and
//     getValueTextProvider (not getBitmap and getText);
//   CUIFWidget::getKind (not getWidgetType);
//   CUIFVisualStyleRegistry::setActive, which sets the widgets' class-wide style hook.
#pragma once

#include "platform/peg/L32Screen.h"
#include "platform/peg/PegBitmap.h"
#include "platform/peg/PegFont.h"
#include "platform/peg/PegMessage.h"
#include "platform/peg/PegMessageQueue.h"
#include "platform/peg/PegPresentationManager.h"
#include "platform/peg/PegScreen.h"
#include "platform/peg/PegThing.h"
#include "platform/peg/PegTypes.h"
#include "platform/peg/PegWindow.h"
