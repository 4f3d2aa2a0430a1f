/*
 * Lists the members of an archive as items with a label and picture that can run as scripts, and
 * tracks which one is selected. scan creates the items and attaches the container to them, so that
 * a change in an item reaches onModelChanged, which informs the two derived models. Those models
 * keep no selection of their own but ask getSelectedFile on each call. A run goes from startStop
 * through output lines in receive to ended, which the executer's callbacks trigger.
 */
#include "ui/UICUtil/CUIModelFileContainer.h"

#include <cstdio>

#include "framework/UTIL/StringUtil.h"
#include "persistence/FSAI/IFileEnumerator.h"
#include "persistence/FSAI/IReader.h"
#include "serialisation/SERI/IFileContainer.h"
#include "ui/UICUtil/CUIBitmapStreamFactory.h"
#include "ui/UIF/CUIFSimpleTextProvider.h"

namespace UICUtil {

namespace {

// An index of a float, -1 for values no index can have.
std::int32_t indexOf(float value)
{
    // The range is tested first because casting a float that does not fit is undefined; NaN fails
    // both comparisons and gives -1 too. The cast cuts towards zero, so 2.7 becomes 2 and -0.5
    // becomes 0.
    return value > -2147483648.0f && value < 2147483647.0f ? static_cast<std::int32_t>(value) : -1;
}

}  // namespace

// ---- item

CUIModelFileContainer::CFile::CFile(std::string path, std::string name)
    : MSGI::TMsgReceiver<CMDI::CMsgCMDOutput>(MSGI::IMsgReceiver::NotSubscribed{}), m_name(std::move(name)), m_path(std::move(path))
{
}

CUIModelFileContainer::CFile::~CFile() = default;

void CUIModelFileContainer::CFile::fillLabel()
{
    // Long names and output lines are cut to the label's size.
    if (!m_bitmap.isNull()) {
        // With a picture the name is left out, so the label is empty while there is no status.
        std::snprintf(m_label, sizeof m_label, "%s", m_status.c_str());
    } else if (!m_status.empty()) {
        std::snprintf(m_label, sizeof m_label, "%s: %s", m_name.c_str(), m_status.c_str());
    } else if (m_name.find(".tch") != std::string::npos || m_name.find(".pch") != std::string::npos) {
        // Drops the last four characters: "rose.tch" has 8, so 4 are printed and "rose" remains.
        // The match guarantees at least four, so the subtraction cannot wrap.
        std::snprintf(m_label, sizeof m_label, "%.*s", int(m_name.size() - 4), m_name.c_str());
    } else {
        std::snprintf(m_label, sizeof m_label, "%s", m_name.c_str());
    }
}

UIF::IUIFTextProvider* CUIModelFileContainer::CFile::getValueTextProvider()
{
    // The provider is made once over m_label, so the buffer is refilled on every call to bring in
    // the current status.
    fillLabel();
    if (m_text.isNull()) m_text = new UIF::CUIFSimpleTextProvider(m_label, false);
    return m_text.get();
}

UIF::IUIFBitmapProvider* CUIModelFileContainer::CFile::getBitmapProvider()
{
    const std::size_t dot = m_path.rfind('.');
    // Swaps the ending, so "a.zip|b.xml" looks for "a.zip|b.png". A null result is not remembered,
    // and the next call tries again.
    if (m_bitmap.isNull() && dot != std::string::npos) m_bitmap = loadMemberPicture(m_path.substr(0, dot) + ".png");
    return m_bitmap.get();
}

void CUIModelFileContainer::CFile::startStop()
{
    if (m_executer != nullptr) {
        // This is just a request: m_executer stays set and the item stays active until the
        // executer reports its end and ended runs.
        m_executer->setSessionVariable("$abort", 1.0);
        return;
    }
    auto* executer = new CMDI::CCmdExecuter(nullptr);
    if (executer->loadScript(m_path)) {
        // The running script needs the item as its callback, so the item holds itself even if the
        // container drops it meanwhile. ended gives this reference back.
        addRef();
        subscribe();
        m_status = "Running. Press to stop";
        // Set before execute, so that ended finds the executer to terminate.
        m_executer = executer;
        m_sessionId = executer->execute(this, false);
    } else {
        // This executer never became m_executer, so ended will not clean it up and it has to be
        // terminated here. The item stays idle and its label shows the failure.
        executer->terminate();
        m_status = "Failed to Load: " + m_path;
    }
    notifyAll();
}

void CUIModelFileContainer::CFile::ended()
{
    unsubscribe();
    if (m_executer != nullptr) m_executer->terminate();
    m_executer = nullptr;
    m_status.clear();
    notifyAll();
    // Must stay last: if the container has already let go of the item, this destroys it.
    release();
}

void CUIModelFileContainer::CFile::receive(const CMDI::CMsgCMDOutput& message)
{
    // Output of other sessions arrives here as well; the session id picks out the lines of this
    // item's own script.
    if (m_executer == nullptr || std::uint32_t(message.getSessionId()) != m_sessionId) return;
    m_status = message.getText();
    notifyAll();
}

// ---- the two lazy models

UIF::IUIFBitmapProvider* CUIModelFileContainer::CModelSelectedFile::getBitmapProvider()
{
    CFile* file = m_container->getSelectedFile();
    return file ? file->getBitmapProvider() : nullptr;
}

UIF::IUIFTextProvider* CUIModelFileContainer::CModelSelectedFile::getValueTextProvider()
{
    CFile* file = m_container->getSelectedFile();
    return file ? file->getValueTextProvider() : nullptr;
}

bool CUIModelFileContainer::CModelSelectedFile::isActive()
{
    CFile* file = m_container->getSelectedFile();
    return file && file->isActive();
}

bool CUIModelFileContainer::CModelSelectedFile::isVisible()
{
    return m_container->getSelectedFile() != nullptr;
}

float CUIModelFileContainer::CModelStartStopScript::getValue()
{
    CFile* file = m_container->getSelectedFile();
    return file && file->isActive() ? 1.0f : 0.0f;
}

void CUIModelFileContainer::CModelStartStopScript::setValue(float value)
{
    // startStop is a toggle, so a value that is already in force must not reach it: writing 1
    // while the script runs would otherwise ask it to stop.
    if (value == getValue()) return;
    if (CFile* file = m_container->getSelectedFile()) file->startStop();
}

bool CUIModelFileContainer::CModelStartStopScript::isEnabled()
{
    return m_container->getSelectedFile() != nullptr;
}

void CUIModelFileContainer::CActionSelectFile::execute(float)
{
    m_container->selectByName(m_name.c_str());
}

// ---- the container

CUIModelFileContainer::CUIModelFileContainer(std::string archiveName, std::string pattern)
    : m_archiveName(std::move(archiveName)), m_pattern(std::move(pattern))
{
    scan();
}

CUIModelFileContainer::~CUIModelFileContainer()
{
    clear();
}

void CUIModelFileContainer::clear()
{
    for (CFile* item : m_items) {
        // An item with a running script outlives this release through its own reference, so it is
        // detached first; otherwise it would later notify a container that may be gone.
        item->detach(this);
        item->release();
    }
    m_items.clear();
    // An old index could point at a different member after a new scan.
    m_selected = -1;
}

void CUIModelFileContainer::scan()
{
    clear();
    MMU::CRcPtr<SERI::IFileContainer> archive = SERI::IFileContainer::CFactory::getInstance().getContainer(m_archiveName);
    // A missing archive or enumerator leaves the list empty with nothing selected, as clear has
    // already run.
    if (archive.isNull()) return;
    MMU::CRcPtr<FSAI::IFileEnumerator> entries = archive->enumerateEntries(m_pattern);
    if (entries.isNull()) return;
    while (entries->hasNext()) {
        const std::string name = entries->next().getName();
        auto* item = new CFile(m_archiveName + "|" + name, name);
        // m_items holds plain pointers, so the reference is counted by hand and matched by the
        // release in clear.
        item->addRef();
        item->attach(this);
        m_items.push_back(item);
    }
}

void CUIModelFileContainer::setPattern(const std::string& pattern)
{
    if (pattern == m_pattern) return;
    m_pattern = pattern;
    scan();
}

CUIModelFileContainer::CActionSelectFile* CUIModelFileContainer::createActionSelectFile(const char* name)
{
    return new CActionSelectFile(this, name ? name : "");
}

// Takes the first name that matches regardless of case; without a match the selection stays as it
// was. It sets m_selected directly, so no script starts even with run-on-select.
bool CUIModelFileContainer::selectByName(const char* name)
{
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        if (UTIL::equalsIgnoreCase(m_items[i]->getName().c_str(), name ? name : "")) {
            m_selected = static_cast<std::int32_t>(i);
            notifyAll();
            if (!m_selectedFileModel.isNull()) m_selectedFileModel->notifyAll();
            return true;
        }
    }
    return false;
}

CUIModelFileContainer::CFile* CUIModelFileContainer::getSelectedFile()
{
    const std::int32_t index = indexOf(getValue());
    // The bounds are checked here because setValue can store an index beyond the list: 5 with
    // three items selects no file.
    return index >= 0 && std::size_t(index) < m_items.size() ? m_items[std::size_t(index)] : nullptr;
}

UIF::CUIFPresentationModel* CUIModelFileContainer::getModelSelectedFile(bool lazy)
{
    if (!lazy) return getSelectedFile();
    if (m_selectedFileModel.isNull()) m_selectedFileModel = new CModelSelectedFile(this);
    return m_selectedFileModel.get();
}

CUIModelFileContainer::CModelStartStopScript* CUIModelFileContainer::getModelStartStopScript()
{
    if (m_startStopModel.isNull()) m_startStopModel = new CModelStartStopScript(this);
    return m_startStopModel.get();
}

std::string CUIModelFileContainer::getSelectedName()
{
    CFile* file = getSelectedFile();
    return file ? file->getName() : std::string();
}

std::string CUIModelFileContainer::getSelectedPath()
{
    CFile* file = getSelectedFile();
    return file ? file->getPath() : std::string();
}

UIF::CUIFPresentationModel* CUIModelFileContainer::getItemModel(float value)
{
    const std::int32_t index = indexOf(value);
    return index >= 0 && std::size_t(index) < m_items.size() ? m_items[std::size_t(index)] : nullptr;
}

void CUIModelFileContainer::setValue(float value)
{
    const std::int32_t index = indexOf(value);
    if (!m_runOnSelect) {
        m_selected = index;
    } else {
        if (index < 0 || std::size_t(index) >= m_items.size()) return;
        CFile* current = getSelectedFile();
        // While the selected script runs, just its own index gets through, and startStop then asks
        // it to stop. With item 2 running, touching item 3 changes nothing.
        if (current != nullptr && current->isActive() && index != m_selected) return;
        // Stored before startStop, whose notification makes the derived models read the selection.
        m_selected = index;
        m_items[std::size_t(index)]->startStop();
    }
    notifyAll();
    if (!m_selectedFileModel.isNull()) m_selectedFileModel->notifyAll();
}

void CUIModelFileContainer::onModelChanged()
{
    // Either model exists only once it has been asked for, hence the null checks.
    if (!m_selectedFileModel.isNull()) m_selectedFileModel->notifyAll();
    if (!m_startStopModel.isNull()) m_startStopModel->notifyAll();
}

}  // namespace UICUtil
