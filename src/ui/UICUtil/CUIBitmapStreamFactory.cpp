/*
 * Finds pictures and pages by name in a chain of archives and loose files, and keeps that chain in
 * step with the language and skin parameters. The archive handles are members filled on demand by
 * open, which leaves a filled handle alone, so whoever wants another archive must empty the handle
 * first. A picture request walks from the skin to the loose folder and returns a new stream
 * reader; a page request walks its own order and ends in a text provider, if need be one that says
 * the page is missing. Changed parameters arrive in receive, which passes them to setLanguage or
 * applySkin.
 */
#include "ui/UICUtil/CUIBitmapStreamFactory.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>
#include <vector>

#include "commands/CMDI/CCmdExecuter.h"
#include "framework/TCSI/Assertion.h"
#include "framework/UTIL/StringUtil.h"
#include "parameters/PARI/CParamInfo.h"
#include "persistence/FSAI/IAbstractFactory.h"
#include "persistence/FSAI/IFileEnumerator.h"
#include "persistence/FSAI/IReader.h"
#include "serialisation/SERI/IFileContainer.h"
#include "ui/UICI/CUIParamAdapter.h"
#include "ui/UICI/CUIParameters.h"
#include "ui/UICUtil/CUISkins.h"
#include "ui/UICUtil/TraceChannel.h"
#include "ui/UIF/CUIFLoadableBitmapProvider.h"
#include "ui/UIF/CUIFSimpleTextProvider.h"

namespace UICUtil {

const char* const kWallpaperArchive = "ui_wallpapers.zip";

namespace {

constexpr const char* kGraphicsArchive = "ui_graphics.zip";
constexpr const char* kEnglishArchive = "ui_language_english.zip";
constexpr const char* kServiceScripts = "servicescriptsstandard.zip";
constexpr const char* kLooseFolder = "PC_CARD\\AppData\\";
// A picture name with this prefix is tried in the language archive first, before the skin.
constexpr const char* kLanguagePrefix = "language::";

// File-wide, not per factory: a factory created later in the same process does not count its first
// skin as the first unless resetFirstSkinDelivery was called.
bool s_firstSkinDelivery = true;

// The archives that are there but do not read: their reader has said so once.
std::set<std::string>& unreadableArchives()
{
    // Allocated once and never deleted, so the set stays usable while other static objects are
    // destroyed at exit.
    static std::set<std::string>* names = new std::set<std::string>;
    return *names;
}

std::string tagOf(const std::string& name)
{
    // The stream's type is the last three characters of the member name: "arrow.png" gives "png".
    return name.size() >= 3 ? name.substr(name.size() - 3) : name;
}

std::string ending(const std::string& name)
{
    // Includes the dot, so "arrow.png" gives ".png"; a name under four characters has no ending.
    return name.size() >= 4 ? name.substr(name.size() - 4) : std::string();
}

std::string base(const std::string& name)
{
    // Cuts four characters whatever they are: "help.htm" gives "help". A shorter name gives an
    // empty stem, which switches off the image fallbacks of openPageStream.
    return name.size() >= 4 ? name.substr(0, name.size() - 4) : std::string();
}

UIF::IUIFTextProvider* textPage(const char* format, const std::string& name)
{
    // The two characters of "%s" are counted although the name replaces them, so the result and
    // its terminator fit. The format must hold exactly one "%s" and no other conversion.
    std::vector<char> text(std::strlen(format) + name.size() + 1);
    std::snprintf(text.data(), text.size(), format, name.c_str());
    return new UIF::CUIFSimpleTextProvider(text.data(), true);
}

// The name as HTML text: a page name from a link may hold markup.
std::string escapedHtml(const std::string& name)
{
    // Works in one pass over the input, so the ampersands it writes are not escaped a second time.
    std::string text;
    for (char c : name) {
        switch (c) {
        case '&': text += "&amp;"; break;
        case '<': text += "&lt;"; break;
        case '>': text += "&gt;"; break;
        case '"': text += "&quot;"; break;
        default: text += c;
        }
    }
    return text;
}

UIF::IUIFTextProvider* imagePage(const std::string& name)
{
    // The picture is not opened here; the page only refers to it by name.
    return textPage("<body><img src=\"%s\"/></body>", name);
}

MMU::CRcPtr<FSAI::IReader> looseReader(const std::string& path)
{
    FSAI::IAbstractFactory* files = FSAI::IAbstractFactory::getInstance();
    if (files == nullptr) return {};
    MMU::CRcPtr<FSAI::IReader> reader(files->openReader(path));
    // A reader that opened badly is turned into null, so callers need only the null test.
    if (reader.isNull() || !reader->isGood()) return {};
    return reader;
}

// The package's parameter adapters of the pages.
UICI::CUIParameters*& pageParameters()
{
    // Returned by reference so that getParameterCB can create the object and the destructor can
    // delete and clear it.
    static UICI::CUIParameters* parameters = nullptr;
    return parameters;
}

}  // namespace

// ---- stream reader

CUIBitmapStreamFactory::CStreamReader::CStreamReader(MMU::CRcPtr<FSAI::IReader> reader, const std::string& type)
    : m_reader(std::move(reader)), m_type(type)
{
    // A missing or bad reader leaves the size at 0, and read then delivers 0 bytes.
    if (m_reader.isNull() || !m_reader->isGood()) return;
    // The size is the position at the end of the stream. The seek back is needed because read
    // continues from the current position.
    m_reader->seek(0, FSAI::kFromEnd);
    const std::int32_t end = m_reader->getPosition();
    m_size = end > 0 ? static_cast<std::uint32_t>(end) : 0;
    m_reader->seek(0, FSAI::kFromStart);
}

std::int32_t CUIBitmapStreamFactory::CStreamReader::read(std::uint8_t* buffer, std::int32_t length)
{
    if (m_reader.isNull() || !m_reader->isGood()) return 0;
    return m_reader->read(buffer, length);
}

// ---- the factory

CUIBitmapStreamFactory::CUIBitmapStreamFactory()
{
    QEL_ASSERT(IUIFBitmapStreamFactory::getInstance() == nullptr);
    IUIFBitmapStreamFactory::setInstance(this);
}

CUIBitmapStreamFactory::~CUIBitmapStreamFactory()
{
    // deinitialize leaves the skin subscription in place, so it ends here at the latest.
    subscribe(kLanguageParameter, false);
    subscribe(kSkinParameter, false);
    // Clears the registration only while it still points here, so another registered factory is
    // not thrown out.
    if (IUIFBitmapStreamFactory::getInstance() == this) IUIFBitmapStreamFactory::setInstance(nullptr);
    // The adapters handed out by getParameterCB belong to this object, so their container goes
    // with the factory; the null lets a later factory build a new one.
    delete pageParameters();
    pageParameters() = nullptr;
}

std::string CUIBitmapStreamFactory::valueText(const PARI::CVariant* value)
{
    if (value == nullptr) return {};
    // A text value keeps its trailing spaces; only the converted form of other values is trimmed
    // below.
    if (value->isString()) return value->getString();
    std::string text;
    PARI::CVariant::toString(value, text);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

bool CUIBitmapStreamFactory::isSafeName(const std::string& name)
{
    return name.find_first_of("/\\:") == std::string::npos && name.find("..") == std::string::npos;
}

bool CUIBitmapStreamFactory::open(Archive& handle, const std::string& name)
{
    // An open handle is kept without comparing names. A failed open leaves it empty, so the next
    // request tries again.
    if (handle.isNull() && isSafeName(name)) {
        handle = SERI::IFileContainer::CFactory::getInstance().getContainer(name);
        // A missing archive is said once (one that is there but does not read, by its reader).
        static std::set<std::string>* said = new std::set<std::string>;
        FSAI::IAbstractFactory* files = FSAI::IAbstractFactory::getInstance();
        // The insert stands last in the condition: a name is recorded only when the archive is
        // really missing, and its result lets the warning through the first time only.
        if (handle.isNull() && files != nullptr && !files->exists(name) && said->insert(name).second) {
            QEL_TRACE(traceChannel(), TCSI::Level::Warning, TCSI::Category::Default, "CUIBitmapStreamFactory: the archive ",
                      name, " is missing; its pictures and pages are looked for elsewhere");
        } else if (handle.isNull() && files != nullptr && files->exists(name)) {
            // The archive exists but gave no container; bitmapNotFound uses this to lower its
            // trace level.
            unreadableArchives().insert(name);
        }
    }
    return !handle.isNull();
}

CUIBitmapStreamFactory::CStreamReader* CUIBitmapStreamFactory::lookUp(const Archive& archive, const std::string& name)
{
    // A null archive is allowed, so callers may pass a handle whose open failed.
    if (name.empty() || archive.isNull()) return nullptr;
    for (const char* extension : {".png", ".bmp", ".gif"}) {
        const std::string member = name + extension;
        MMU::CRcPtr<FSAI::IReader> reader = archive->openEntry(member);
        // The caller owns the new reader; openBitmapStream passes that ownership on.
        if (!reader.isNull()) return new CStreamReader(reader, tagOf(member));
    }
    return nullptr;
}

std::string CUIBitmapStreamFactory::imageMember(const Archive& archive, const std::string& stem)
{
    if (archive.isNull()) return {};
    // PNG, GIF, BMP here, but PNG, BMP, GIF in lookUp: with both N.gif and N.bmp in an archive, a
    // page shows the GIF while a picture request gets the BMP.
    for (const char* extension : {".png", ".gif", ".bmp"}) {
        // A size of 0 counts as absent, so an empty member is passed over.
        if (archive->getEntrySize(stem + extension) != 0) return stem + extension;
    }
    return {};
}

std::string CUIBitmapStreamFactory::languageArchiveName(bool forBitmaps) const
{
    std::string language = m_language;
    UTIL::toLower(language);
    // "English" gives "ui_language_english.zip". For "undefined", pictures use the English
    // archive, while pages ask for "ui_language_undefined.zip" and reach English through their own
    // fallback.
    if (forBitmaps && language == "undefined") language = "english";
    return "ui_language_" + language + ".zip";
}

UIF::CUIFStreamedBitmapProvider::IStreamReader* CUIBitmapStreamFactory::openBitmapStream(const char* bitmapName)
{
    std::string name = bitmapName ? bitmapName : "";
    if (name.empty()) return nullptr;
    const std::string languageName = languageArchiveName(true);
    const std::string englishName = kEnglishArchive;
    CStreamReader* found = nullptr;
    if (name.rfind(kLanguagePrefix, 0) == 0) {
        // "language::title" becomes "title", and if the language archive lacks it, the plain name
        // goes through the usual order below.
        name.erase(0, std::strlen(kLanguagePrefix));
        open(m_languageArchive, languageName);
        found = lookUp(m_languageArchive, name);
    }
    // The skin is not opened here: applySkin has done that, and without a skin lookUp returns
    // null.
    if (found == nullptr) found = lookUp(m_skin, name);
    if (found == nullptr && open(m_graphics, kGraphicsArchive)) found = lookUp(m_graphics, name);
    if (found == nullptr && open(m_languageArchive, languageName)) found = lookUp(m_languageArchive, name);
    // When the current language is English, the two names are equal and the same archive is not
    // searched twice.
    if (found == nullptr && languageName != englishName && open(m_english, englishName)) found = lookUp(m_english, name);
    // Archive members are looked up by name, but here the name becomes part of a file path, so it
    // must not lead out of the folder.
    if (found == nullptr && isSafeName(name)) {
        for (const char* extension : {".png", ".gif"}) {
            const std::string path = kLooseFolder + name + extension;
            MMU::CRcPtr<FSAI::IReader> reader = looseReader(path);
            if (!reader.isNull()) return new CStreamReader(reader, tagOf(path));
        }
    }
    return found;
}

bool CUIBitmapStreamFactory::exists(const char* name)
{
    // Opens the picture by the full search and drops the reader at once, so the answer matches
    // what openBitmapStream would find.
    std::unique_ptr<UIF::CUIFStreamedBitmapProvider::IStreamReader> reader(openBitmapStream(name));
    return reader != nullptr;
}

const std::uint8_t* CUIBitmapStreamFactory::bitmapNotFound(const char* name, std::int32_t& length)
{
    // With a graphics archive that does not read, whose one Error said so, a missing picture is
    // no news.
    const bool graphicsUnreadable = m_graphics.isNull() && unreadableArchives().count(kGraphicsArchive) != 0;
    QEL_TRACE(traceChannel(), graphicsUnreadable ? TCSI::Level::Info : TCSI::Level::Warning, TCSI::Category::Default,
              "CUIBitmapStreamFactory bitmap not found: ", name ? name : "");
    return missingImage(length);
}

UIF::IUIFTextProvider* CUIBitmapStreamFactory::openPageStream(const char* pageName)
{
    const std::string page = pageName ? pageName : "";
    if (page.empty()) return nullptr;
    const std::string end = ending(page);
    // A link straight to a picture becomes a page that shows it, without a check that the picture
    // exists.
    if (end == ".gif" || end == ".png" || end == ".bmp") return imagePage(page);
    const std::string stem = base(page);
    const std::string languageName = languageArchiveName(false);
    const std::string englishName = kEnglishArchive;
    MMU::CRcPtr<FSAI::IReader> reader;
    // Captures the reader by reference, so each call judges the result of the latest attempt.
    const auto good = [&reader] { return !reader.isNull() && reader->isGood(); };
    if (open(m_languageArchive, languageName)) {
        reader = m_languageArchive->openEntry(page);
        // A picture with the page's stem in the current language wins over the English text:
        // "help.htm" missing but "help.png" present shows the picture.
        if (!good() && !stem.empty()) {
            const std::string member = imageMember(m_languageArchive, stem);
            if (!member.empty()) return imagePage(member);
        }
    }
    if (!good() && languageName != englishName && open(m_english, englishName)) reader = m_english->openEntry(page);
    if (!good()) {
        // A local handle, so the script archive is fetched anew for each page that gets this far.
        Archive scripts;
        if (open(scripts, kServiceScripts)) reader = scripts->openEntry(page);
    }
    if (!good() && isSafeName(page)) reader = looseReader(kLooseFolder + page);
    if (good()) {
        reader->seek(0, FSAI::kFromEnd);
        const std::int32_t size = std::max<std::int32_t>(reader->getPosition(), 0);
        reader->seek(0, FSAI::kFromStart);
        // One byte more than the size, so the text has room for its terminator even when the read
        // fills the buffer.
        std::vector<char> text(std::size_t(size) + 1, '\0');
        const std::int32_t got = reader->read(text.data(), size);
        // Ends the text after the bytes really read; a failed read with a negative count gives an
        // empty page.
        text[std::size_t(std::max<std::int32_t>(got, 0))] = '\0';
        return new UIF::CUIFSimpleTextProvider(text.data(), true);
    }
    // The English picture comes last, after every text source. If both handles hold the same
    // container, its pictures were already tried above.
    if (!m_english.isNull() && m_english.get() != m_languageArchive.get() && !stem.empty()) {
        const std::string member = imageMember(m_english, stem);
        if (!member.empty()) return imagePage(member);
    }
    return textPage("<body><font color=red>Page %s not found!</font></body>", escapedHtml(page));
}

UIF::CUIFValueModel* CUIBitmapStreamFactory::getParameterCB(const char* name)
{
    UICI::CUIParameters*& parameters = pageParameters();
    if (parameters == nullptr) parameters = new UICI::CUIParameters;
    const std::int32_t id = PARI::CParamInfo::getId(name ? name : "");
    // An unknown parameter name gives no model, so the caller must expect null.
    if (id == -1) return nullptr;
    return parameters->getParamAdapter(id);
}

void CUIBitmapStreamFactory::runScript(const char* name)
{
    CMDI::CCmdExecuter* executer = new CMDI::CCmdExecuter(nullptr);
    if (executer->loadScript(name ? name : "")) {
        // Only a script that loaded is executed; after a failed load the executer gets terminate
        // instead.
        executer->execute(nullptr, true);
    } else {
        executer->terminate();
    }
}

UIF::CUIFValueModel* CUIBitmapStreamFactory::createModelThemes()
{
    return new CUISkins::CModelThemes;
}

UIF::CUIFValueModel* CUIBitmapStreamFactory::createModelTextures()
{
    return new CUISkins::CModelTextures;
}

UIF::CUIFPresentationModel* CUIBitmapStreamFactory::getModelBackgroundImage()
{
    return CUISkins::CBackgroundImagePresentationModel::getInstance();
}

// ---- life cycle and parameters

void CUIBitmapStreamFactory::initialize(UICI::CUIConfirmationTokenPtr token)
{
    // The archives of the pictures are read now: a damaged one is named at the start, not when
    // its first picture is drawn.
    open(m_graphics, kGraphicsArchive);
    open(m_english, kEnglishArchive);
    subscribe(kLanguageParameter, true);
    subscribe(kSkinParameter, true);
    // The token is moved on to the children and must not be used after this line.
    getChildren()->initialize(std::move(token));
}

void CUIBitmapStreamFactory::deinitialize(UICI::CUIConfirmationTokenPtr token)
{
    subscribe(kLanguageParameter, false);
    getChildren()->deinitialize(std::move(token));
}

bool CUIBitmapStreamFactory::startOnThread(OXF::OMThread* thread)
{
    return getChildren()->startOnThread(thread);
}

void CUIBitmapStreamFactory::start()
{
    getChildren()->start();
}

std::int32_t CUIBitmapStreamFactory::skinArchiveNumber(std::int32_t value)
{
    // Values from 100 on carry the archive number in front of the last two digits: 302 gives 3,
    // 100 gives 1. 7 stays 7, while 0 and negatives give 1.
    const std::int32_t number = value >= 100 ? value / 100 : value;
    return number <= 0 ? 1 : number;
}

void CUIBitmapStreamFactory::resetFirstSkinDelivery()
{
    s_firstSkinDelivery = true;
}

void CUIBitmapStreamFactory::applySkin(std::int32_t value)
{
    // The handle must be emptied first, or open would keep the old skin. If the new archive is
    // missing, there is no skin and lookups go on to the graphics archive.
    m_skin = nullptr;
    open(m_skin, "ui_skin_" + std::to_string(skinArchiveNumber(value)) + ".zip");
    const bool first = s_firstSkinDelivery;
    s_firstSkinDelivery = false;
    // Loaded pictures are freed on a change of skin, but not on the first delivery, nor while the
    // background image model exists.
    if (!first && !CUISkins::CBackgroundImagePresentationModel::exists()) UIF::CUIFLoadableBitmapProvider::freeAll();
}

void CUIBitmapStreamFactory::receive(const PARI::CMsgPARParameterChanged& message)
{
    const MMU::CRcPtrConst<PARI::CParameter> parameter = message.getParameter();
    if (parameter.isNull()) return;
    const PARI::CVariant* value = parameter->getValue(PARI::CParameter::Temp, true);
    if (parameter->getId() == kLanguageParameter) {
        // Without a value the current language stays as it is.
        if (value == nullptr) return;
        setLanguage(valueText(value).c_str());
    } else if (parameter->getId() == kSkinParameter) {
        // A text value is ignored, because the skin number is read as a number.
        if (value == nullptr || !value->isScalar()) return;
        applySkin(value->getLong());
    }
}

}  // namespace UICUtil
