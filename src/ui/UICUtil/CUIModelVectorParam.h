// A choice among the entries of a list, as a list model: the entries come from a list
// parameter (a string vector, a long vector or a comma-separated string) or from a fixed
// comma-separated text, optionally narrowed by a filter (",a,c," keeps only a and c; a long
// vector is never filtered). The selected entry is the one equal to the value of the selection
// parameter; choosing an entry asks for the selection parameter to take its value, and the
// selection follows when the announcement comes back. A change of the list parameter rebuilds
// the entries. An entry shows the picture prefix + value when that picture exists, else its
// value as text; its help topic is the text prefix (or the picture prefix) + value.
//
//     new CUIModelVectorParam(212, 378, "needle_type_", nullptr, nullptr);   // the needle types
//
// Window thread: made there, its announcements arrive there.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/MMU/CRcPtr.h"
#include "parameters/PARI/CMsgPARChangeParameter.h"
#include "parameters/PARI/CMsgPARParameterChanged.h"
#include "parameters/PARI/CParameter.h"
#include "ui/UIF/CUIFDefaultPresentationModel.h"
#include "ui/UIF/CUIFSimpleTextProvider.h"
#include "ui/UIF/CUIFValueModel.h"

namespace UIF {
class IUIFBitmapProvider;
}

namespace UICUtil {

class CUIModelVectorParam : public UIF::CUIFValueModel,
                            public PARI::CMsgPARParameterChanged::CMsgPARParameterChangedReceiver,
                            public PARI::CMsgPARChangeParameter::CMsgPARChangeParameterSender {
public:
    class CVectorItemModel : public UIF::CUIFDefaultPresentationModel {
    public:
        // The parameter's DEFAULT is the entry's value; empty prefixes mean none.
        CVectorItemModel(const MMU::CRcPtr<PARI::CParameter>& parameter, const std::string& picturePrefix,
                         const std::string& textPrefix);

        // The entry's picture, when the picture exists (asked again until it does).
        UIF::IUIFBitmapProvider* getBitmapProvider() override;
        // The value as text; none when the picture stands for it.
        UIF::IUIFTextProvider* getValueTextProvider() override;
        const char* getHelpTopic() override;

        const MMU::CRcPtr<PARI::CParameter>& getParameter() const { return m_parameter; }
        const PARI::CVariant* getEntryValue() const;
        // Strings as they are, other values in their text form without blanks around.
        std::string getEntryText() const;

    private:
        MMU::CRcPtr<PARI::CParameter> m_parameter;
        std::string m_picturePrefix;
        std::string m_helpPrefix;
        std::string m_helpTopic;
        bool m_helpBuilt = false;
        MMU::CRcPtr<UIF::IUIFBitmapProvider> m_picture;
        MMU::CRcPtr<UIF::CUIFSimpleTextProvider> m_text;
    };

    // Entries from the list parameter. Id -1 for either is a failed check; null texts are empty.
    CUIModelVectorParam(std::int32_t listId, std::int32_t selectionId, const char* picturePrefix, const char* filter,
                        const char* textPrefix);
    // Entries from the fixed text. A selection id of -1 is a failed check.
    CUIModelVectorParam(const char* listText, std::int32_t selectionId, const char* picturePrefix, const char* filter,
                        const char* textPrefix);
    ~CUIModelVectorParam() override;

    float getMin() override { return 0.0f; }
    float getMax() override { return float(m_items.size()) - 1.0f; }
    UIF::CUIFPresentationModel* getItemModel(float value) override;
    // The index of the entry equal to the selection, -1 for none.
    float getValue() override;
    float getNumericValue() override { return getValue(); }
    // Asks for the entry's value as the selection.
    void setValue(float value) override;
    void receive(const PARI::CMsgPARParameterChanged& message) override;

    std::size_t getItemCount() const { return m_items.size(); }
    CVectorItemModel* getItem(std::size_t index) const { return m_items[index]; }

private:
    void buildItems();
    void releaseItems();
    // Keeps the entry when the filter lets it through.
    void addFiltered(const std::string& entry);
    void addItem(PARI::CVariant* value);
    // Split at ","; the entries trimmed; empty ones kept unless told otherwise, a trailing one dropped.
    void addSplit(const std::string& text, bool skipEmpty);

    std::int32_t m_listId;
    std::int32_t m_selectionId;
    std::string m_listText;
    std::string m_filter;
    std::string m_picturePrefix;
    std::string m_textPrefix;
    std::vector<CVectorItemModel*> m_items;
};

}  // namespace UICUtil
