// The base of every PC command of the data exchange. The command factory builds a command
// from a request frame (the command reads its items at construction), the service runs it
// (execute) and, once it has ended (finish, at once or later from the storage side's
// threads), sends its reply: getReply, for a streamed reply getReplyHeader followed by the
// payload of writeResponseStream, or a frame that the command has built whole (a big reply,
// which then goes to the link without a copy).
//
// Life: the service holds a command, and so does every request the command has made to the
// storage side until it is answered; the last holder deletes it. When the service gives a
// command up (discard), the command hears that at once: its later finish reaches nobody and
// the answers still due only let it go.
//
// Replies that are only a status: the content "Status" with "Result" ("true" or "false") and
// "Message" (the error code, a 4-byte integer).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "framework/MMU/CRcPtr.h"
#include "messaging/SPDI/IProtokollPort.h"
#include "persistence/PCC/CCatalogFolder.h"

namespace ADX {

class CADXRequestReader;
class CService;
class IAdxDoneCallback;

// The error codes the commands put into "Message".
namespace ErrorCode {
constexpr std::int32_t kNone = 0;
constexpr std::int32_t kNoAction = 1;
constexpr std::int32_t kUnparsable = 2;
constexpr std::int32_t kUnreadableData = 4;
constexpr std::int32_t kBadIdLength = 5;
constexpr std::int32_t kIdOutOfRange = 6;
constexpr std::int32_t kNoObject = 7;
constexpr std::int32_t kNotStored = 8;
constexpr std::int32_t kNoDesignData = 10;
constexpr std::int32_t kNotDeleted = 11;
constexpr std::int32_t kReadOnly = 13;
constexpr std::int32_t kNameExists = 14;
constexpr std::int32_t kRenameRefused = 15;
constexpr std::int32_t kNoEntry = 16;
constexpr std::int32_t kNoFolder = 17;
constexpr std::int32_t kNoThumbnail = 18;
constexpr std::int32_t kNoDevice = 20;
constexpr std::int32_t kNoDeviceName = 21;
constexpr std::int32_t kFolderExists = 22;
constexpr std::int32_t kNoTargetFolder = 23;
constexpr std::int32_t kNotEmpty = 24;
// Not on this device; a stitch-out dropped unread.
constexpr std::int32_t kNotAllowed = 25;
// Given by the service: the command did not end within its time; the request could not be
// read; a request came where the acknowledgement of a notification was due.
constexpr std::int32_t kTimedOut = 26;
constexpr std::int32_t kUnreadable = 27;
constexpr std::int32_t kNotAnAcknowledge = 28;
// A name or a value from the PC that a device cannot take (a name that is no single name,
// a thumbnail or colour information above 65,535 bytes): nothing is asked of the device.
constexpr std::int32_t kRefused = 29;
}  // namespace ErrorCode

class CCmdBase {
public:
    using CReaderPtr = SPDI::CReaderPtr;
    using CWriterPtr = SPDI::CWriterPtr;

    virtual ~CCmdBase();
    CCmdBase(const CCmdBase&) = delete;
    CCmdBase& operator=(const CCmdBase&) = delete;

    // False: the command failed at once.
    virtual bool execute() = 0;
    virtual const char* getName() const = 0;
    virtual std::string getReply() = 0;
    // The part of a streamed reply before its payload; "error" by default.
    virtual const std::string& getReplyHeader();
    // True: the command reports its end through finish.
    virtual bool isAsynchronous() const = 0;
    virtual bool hasStreamedReply() const { return false; }
    // A whole reply frame, taken once by the service.
    virtual bool hasFramedReply() const { return false; }
    virtual std::string takeFramedReply() { return {}; }
    virtual void setDoneCallback(IAdxDoneCallback* callback);
    virtual void writeResponseStream(const CWriterPtr& writer);
    // The first call ends the command: 0 is success, any other code its error code.
    virtual void finish(int errorCode);
    // Ends the command with the outcome unless it has ended (whatever its error code).
    void complete(bool success);

    void hold();
    void release();
    // The service's own release, after which the command reaches nobody.
    static void discard(CCmdBase* command);
    bool isAbandoned() const;

    void setSequence(std::uint32_t sequence) { m_sequence = sequence; }
    std::uint32_t getSequence() const { return m_sequence; }
    // The link of the request, on which the reply goes.
    void setLink(std::uint32_t link) { m_link = link; }
    std::uint32_t getLink() const { return m_link; }
    void setMessageSize(std::int32_t size) { m_messageSize = size; }
    std::int32_t getErrorCode() const { return m_errorCode; }
    void setErrorCode(std::int32_t code) { m_errorCode = code; }
    void setService(CService* service) { m_service = service; }
    CService* getService() const { return m_service; }
    // Keeps only the first folder given.
    void setCatalogFolder(const MMU::CRcPtrConst<PCC::CCatalogFolder>& folder);
    MMU::CRcPtrConst<PCC::CCatalogFolder> getCatalogFolder() const { return m_catalogFolder; }
    // The request's position goes to its end.
    void skipRequest();
    // Its reply has gone: the command lets go of the request, whose bytes (a store's file
    // among them) go with the last holder: a reader handed to another thread keeps them until
    // that thread is done.
    void releaseRequest();
    // Whether the request was read whole and well formed.
    bool isRequestWellFormed() const;

    // What the commands in flight hold: the bytes of their requests (a store's file among them)
    // until they let go of them, and of the replies they build (a load's file) until taken.
    static std::size_t getRequestBytesHeld();
    static std::size_t getReplyBytesHeld();

    // The content "Status" with the result and the code.
    static std::string statusReply(bool ok, std::int32_t code);
    // The folder part of a path as the device names it: upper case, but for a first part that
    // is exactly "MyDesign", "EbyAlphabets" or "Motifs".
    static void adjustPath(std::string& path);
    // Backslashes become '/', runs of '/' one, one trailing '/' goes.
    static void normalizePath(std::string& path);
    // "alphabet", "design", "stiches" or "unknown", from the entry's properties and name.
    static std::string getDesignType(const PCC::CCatalogNode& entry);
    static std::string toUpper(std::string text);

protected:
    enum class EItem { Taken, Unknown, Stop };

    explicit CCmdBase(const CReaderPtr& reader);

    // Reads the request's items: the handler gets each tag and the length of its value and
    // reads the value (Taken), leaves it to be skipped (Unknown) or ends the reading (Stop).
    // An item that does not fit the body makes the request malformed. Called from the
    // constructors: it uses no virtual operation.
    void readItems(std::uint32_t bodyLength, const std::function<EItem(const std::string& tag, std::uint32_t length)>& item);
    // The value of an item as text.
    std::string readValueText(std::uint32_t length);
    // A 4-byte integer value; false (nothing read) for any other length.
    bool readValueInt(std::uint32_t length, std::int32_t& value);
    // An id item: Taken, or for another length than 4 the error code 5, the flag set and Stop.
    EItem readIdItem(std::uint32_t length, std::int32_t& id, bool& stopped);
    void buildStatusReply(bool ok) { m_reply = statusReply(ok, m_errorCode); }
    // The status reply built, or a failed one when none was.
    std::string builtStatusReply()
    {
        if (m_reply.empty()) buildStatusReply(false);
        return m_reply;
    }
    CADXRequestReader& request() const { return *m_request; }
    // The reply built holds that many bytes now.
    void setReplyBytesHeld(std::size_t bytes);
    const CReaderPtr& requestHolder() const { return m_reader; }

    std::string m_reply;

private:
    void end(bool success, std::int32_t code);

    CReaderPtr m_reader;
    CADXRequestReader* m_request;
    std::size_t m_requestBytes = 0;
    std::size_t m_replyBytes = 0;
    std::int32_t m_messageSize = 0;
    std::int32_t m_errorCode = 0;
    MMU::CRcPtrConst<PCC::CCatalogFolder> m_catalogFolder;
    CService* m_service = nullptr;
    std::uint32_t m_sequence = 0;
    std::uint32_t m_link = 0;
    std::atomic<std::int32_t> m_holds{1};
    mutable std::mutex m_finishLock;
    IAdxDoneCallback* m_doneCallback = nullptr;
    bool m_finished = false;
    bool m_abandoned = false;
};

}  // namespace ADX
