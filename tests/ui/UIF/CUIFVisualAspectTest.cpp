// Descriptors and visual aspects: defaults, copies that share providers but not descriptors,
// and what counts as an empty aspect.
#include <gtest/gtest.h>

#include "framework/MMU/CRcPtr.h"
#include "ui/UIF/CUIFColorBitmapProvider.h"
#include "ui/UIF/CUIFSimpleTextProvider.h"
#include "ui/UIF/CUIFVisualAspect.h"
#include "ui/UIF/IUIFFontProvider.h"

using namespace UIF;

// Builds aspects and descriptors directly, with no widget or screen, and reads back what they
// hold. An aspect makes a descriptor when an accessor such as backBitmap() or labelText() is first
// called, while the matching get form returns null until then. Descriptors hold counted references
// to their providers, so the tests compare reference counts to see who still holds one. Copying
// goes through the copy constructor or assign(), and isEmpty() is checked against a table of
// single changes.
TEST(CUIFVisualAspectTest, NewDescriptorsHaveTheirDefaults)
{
    MMU::CRcPtr<CUIFBitmapDescriptor> bitmap(new CUIFBitmapDescriptor);
    EXPECT_FALSE(bitmap->getAlignment().getReserve());
    EXPECT_EQ(bitmap->getAlignment().getHorizontal(), 1);
    EXPECT_EQ(bitmap->getDrawMode(), 0);
    EXPECT_EQ(bitmap->getBitmap(), nullptr);
    MMU::CRcPtr<CUIFTextDescriptor> text(new CUIFTextDescriptor);
    // Texts start with reserve on, unlike the bitmap descriptor above, which starts with it off.
    EXPECT_TRUE(text->getAlignment().getReserve());
    EXPECT_FALSE(text->textColor().isDefined());
    EXPECT_EQ(text->font(), IUIFFontProvider::getFont(4));
    MMU::CRcPtr<CUIFVisualAspect> aspect(new CUIFVisualAspect(2));
    EXPECT_EQ(aspect->getStateIndex(), 2);
    EXPECT_EQ(aspect->frameStyle(), 0);
    EXPECT_EQ(aspect->getBackBitmap(), nullptr);
    EXPECT_TRUE(aspect->hasNoFill());
    EXPECT_TRUE(aspect->isEmpty());
    // This call makes the descriptor, so it has to come after the null check of getBackBitmap()
    // above.
    EXPECT_EQ(aspect->backBitmap(), aspect->backBitmap()) << "made once";
}

TEST(CUIFVisualAspectTest, DescriptorsCountTheirProvidersAndResetTheDrawModeWithANewBitmap)
{
    MMU::CRcPtr<CUIFColorBitmapProvider> provider(new CUIFColorBitmapProvider);
    MMU::CRcPtr<CUIFBitmapDescriptor> descriptor(new CUIFBitmapDescriptor);
    descriptor->setDrawMode(2);
    // setStreamedBitmap() leaves the draw mode alone, so the 2 set before it survives.
    descriptor->setStreamedBitmap(provider.get());
    EXPECT_EQ(descriptor->getDrawMode(), 2);
    // One reference is the local pointer's, the other the descriptor's.
    EXPECT_EQ(provider->getRefCount(), 2);
    // The same provider is set again, so the count must stay at 2: the descriptor gives up its old
    // reference as it takes the new one. Unlike the streamed setter, this one puts the draw mode
    // back to 0.
    descriptor->setBitmap(provider.get(), CUIFAlignment(0, 1, 2, 3, true));
    EXPECT_EQ(descriptor->getDrawMode(), 0);
    EXPECT_EQ(descriptor->getAlignment().getVerticalOffset(), 3);
    EXPECT_EQ(provider->getRefCount(), 2);
    // Dropping the only pointer to the descriptor destroys it, and its reference to the provider
    // goes with it, from 2 to 1.
    descriptor = nullptr;
    EXPECT_EQ(provider->getRefCount(), 1);
}

TEST(CUIFVisualAspectTest, ACopySharesProvidersButNotDescriptors)
{
    MMU::CRcPtr<CUIFColorBitmapProvider> picture(new CUIFColorBitmapProvider);
    MMU::CRcPtr<CUIFSimpleTextProvider> label(new CUIFSimpleTextProvider("OK", false));
    MMU::CRcPtr<CUIFVisualAspect> source(new CUIFVisualAspect(4));
    source->fillColor().setRGB(1, 2, 3);
    source->frameStyle() = 7;
    source->contentBitmap()->setBitmap(picture.get(), CUIFAlignment());
    // This must follow setBitmap(), which would reset the mode to 0 and leave the check on the
    // copy's mode proving nothing.
    source->contentBitmap()->setDrawMode(2);
    source->labelText()->set(label.get(), CUIFAlignment(), CUIFColor(0x112233u), IUIFFontProvider::getFont(1));

    MMU::CRcPtr<CUIFVisualAspect> copy(new CUIFVisualAspect(*source.get()));
    EXPECT_EQ(copy->getStateIndex(), 4);
    EXPECT_EQ(copy->frameStyle(), 7);
    EXPECT_EQ(copy->fillColor().getValue(), source->fillColor().getValue());
    ASSERT_NE(copy->getContentBitmap(), nullptr);
    // The descriptor is a new object, yet it points at the same picture, so changing the copy's
    // descriptor does not touch the source's.
    EXPECT_NE(copy->getContentBitmap(), source->getContentBitmap());
    EXPECT_EQ(copy->getContentBitmap()->getBitmap(), picture.get());
    EXPECT_EQ(copy->getContentBitmap()->getDrawMode(), 0) << "a copy draws plainly";
    EXPECT_EQ(copy->getLabelText()->getText(), label.get());
    EXPECT_EQ(copy->getLabelText()->font(), IUIFFontProvider::getFont(1));
    // The source never asked for a back bitmap, and copying does not make one on either side's
    // behalf.
    EXPECT_EQ(copy->getBackBitmap(), nullptr);

    // Copying an aspect without a label into one that has one removes it.
    MMU::CRcPtr<CUIFVisualAspect> bare(new CUIFVisualAspect(0));
    copy->assign(*bare.get());
    EXPECT_EQ(copy->getLabelText(), nullptr);
    EXPECT_EQ(copy->getContentBitmap(), nullptr);
    // The count was 3 while the copy had its own label descriptor. The local pointer and the
    // source's descriptor remain.
    EXPECT_EQ(label->getRefCount(), 2) << "only the source's descriptor holds the label now";
}

TEST(CUIFVisualAspectTest, AnAspectIsEmptyUntilSomethingOfItsOwnIsShown)
{
    MMU::CRcPtr<CUIFSimpleTextProvider> text(new CUIFSimpleTextProvider("x", false));
    const struct {
        const char* name;
        // The lambdas capture nothing, so they convert to plain function pointers, and the shared
        // text comes in as an argument.
        void (*change)(CUIFVisualAspect&, IUIFTextProvider*);
        bool empty;
    } cases[] = {
        {"nothing", [](CUIFVisualAspect&, IUIFTextProvider*) {}, true},
        {"a hidden fill", [](CUIFVisualAspect& a, IUIFTextProvider*) { a.fillColor().setEnabled(false); }, true},
        {"a fill", [](CUIFVisualAspect& a, IUIFTextProvider*) { a.fillColor().setRGB(1, 1, 1); }, false},
        {"a frame", [](CUIFVisualAspect& a, IUIFTextProvider*) { a.frameColor().setRGB(1, 1, 1); }, false},
        {"an empty picture", [](CUIFVisualAspect& a, IUIFTextProvider*) { a.backBitmap(); }, true},
        {"a picture", [](CUIFVisualAspect& a, IUIFTextProvider*) { a.backBitmap()->setStreamedBitmap(new CUIFColorBitmapProvider); }, false},
        {"a text without colour", [](CUIFVisualAspect& a, IUIFTextProvider* t) { a.labelText()->setText(t); }, true},
        {"a coloured text without provider", [](CUIFVisualAspect& a, IUIFTextProvider*) { a.valueText()->textColor().setRGB(0, 0, 0); }, true},
        {"a coloured value text", [](CUIFVisualAspect& a, IUIFTextProvider* t) {
             a.valueText()->setText(t);
             // Black counts as a defined colour. Text and colour together make the aspect
             // non-empty, while the two rows above show that either one alone does not.
             a.valueText()->textColor().setRGB(0, 0, 0);
         }, false},
    };
    for (const auto& c : cases) {
        // Each row gets a fresh aspect, so one row's change cannot affect the next.
        MMU::CRcPtr<CUIFVisualAspect> aspect(new CUIFVisualAspect(0));
        c.change(*aspect.get(), text.get());
        EXPECT_EQ(aspect->isEmpty(), c.empty) << c.name;
    }
}

TEST(CUIFVisualAspectDeathTest, AssigningAnAspectToItselfIsAFailedCheck)
{
    MMU::CRcPtr<CUIFVisualAspect> aspect(new CUIFVisualAspect(0));
    // The statement runs in a child process, so the failed check ends only that process. The
    // pattern matches the source file's name but not its line number.
    EXPECT_DEATH(aspect->assign(*aspect.get()), "Assertion failed! \\(.*CUIFVisualAspect.cpp");
}
