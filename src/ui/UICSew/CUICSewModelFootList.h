// The presser-foot chooser: a value model over the alternative feet (parameter 218, a list or
// comma-separated text) whose value is the index of the foot that parameter 234 names (-1 for
// none). Choosing an index asks for 234 to take that foot's text. Each foot F shows the picture
// "presser_foot_" + F when the pictures hold it and has the help topic "presser_foot_" + F.
//
// CUICSewModelFootHelp gives the help topic of the foot last chosen through the list's setValue
// (index 0 until then), even before the parameter change comes back.
//
// A thing of the sewing sub-application: create builds the list and the help model, terminate
// gives them back. Window thread.
#pragma once

#include "framework/MMU/CRcPtr.h"
#include "ui/UICI/IUIThing.h"
#include "ui/UIF/CUIFValueModel.h"

namespace UICUtil {
class CUIModelVectorParam;
}

namespace UICSew {

class CUICSewModelFootList : public UIF::CUIFValueModel, public UICI::IUIThing, public UIF::CUIFModelCB {
public:
    static constexpr std::int32_t kAlternativesPar = 218;
    static constexpr std::int32_t kChosenPar = 234;
    static constexpr const char* kPrefix = "presser_foot_";

    class CUICSewModelFootHelp : public UIF::CUIFValueModel {
    public:
        // A failed check without a foot list (which is not counted).
        explicit CUICSewModelFootHelp(CUICSewModelFootList* footList);
        // The chosen foot's topic, "" without one.
        const char* getHelpTopic() override;
        float getValue() override { return m_index; }
        void setIndex(float index) { m_index = index; }

    private:
        CUICSewModelFootList* m_footList;
        float m_index = 0.0f;
    };

    CUICSewModelFootList();
    ~CUICSewModelFootList() override;

    bool create() override;
    void terminate() override;

    float getMax() override;
    float getMin() override { return 0.0f; }
    float getValue() override;
    float getNumericValue() override { return getValue(); }
    UIF::CUIFPresentationModel* getItemModel(float value) override;
    // Remembers the index for the help model, then asks for the foot.
    void setValue(float value) override;
    void onModelChanged() override;

    CUICSewModelFootHelp* getModelFootHelp() const { return m_help.get(); }

private:
    MMU::CRcPtr<UICUtil::CUIModelVectorParam> m_list;
    MMU::CRcPtr<CUICSewModelFootHelp> m_help;
};

}  // namespace UICSew
