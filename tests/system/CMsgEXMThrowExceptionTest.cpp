/*
 * Sends an exception message through XML and back: one message is filled and written as text, and
 * a second, created by class name, is filled from that text. Comparing the second with the values
 * given to the first shows that nothing is lost, and the positions of the tags fix the order of
 * the fields.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "messaging/MSGI/IMsgFactory.h"
#include "support/ScopedOSService.h"
#include "support/XmlenvTesting.h"
#include "system/EXMI/CMsgEXMThrowException.h"

using EXMI::CMsgEXMThrowException;

namespace {

struct Release {
    void operator()(MSGI::IMessage* message) const { delete message; }
};

TEST(CMsgEXMThrowExceptionTest, StreamsIdSeverityAndInfoInThatOrderAndIsCreatedByName)
{
    ScopedOSService service;
    CMsgEXMThrowException::registerClass();
    std::unique_ptr<CMsgEXMThrowException, Release> sent(CMsgEXMThrowException::create(false, 28, 1, std::string("test")));
    const std::string text = testing_support::toXmlenvDocument(*sent);
    const auto id = text.find("<ID>");
    const auto severity = text.find("<Severity>");
    const auto info = text.find("<Info>");
    ASSERT_NE(id, std::string::npos) << text;
    EXPECT_LT(id, severity);
    EXPECT_LT(severity, info);
    EXPECT_NE(text.find("CMsgEXMThrowException"), std::string::npos);

    // Creation by name works only after registerClass. This message starts without the sent
    // values, so the 28, 1 and "test" below must have come from the text.
    std::unique_ptr<MSGI::IMessage, Release> created(MSGI::IMsgFactory::getInstance().create("CMsgEXMThrowException"));
    auto* read = dynamic_cast<CMsgEXMThrowException*>(created.get());
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(read->isPooled());
    EXPECT_FALSE(read->isFromOutside());
    EXPECT_EQ(testing_support::fromXmlenvDocument(text, *read), 1);
    EXPECT_EQ(read->getId(), 28);
    EXPECT_EQ(read->getSeverity(), 1);
    EXPECT_EQ(read->getInfo(), "test");
    EXPECT_EQ(CMsgEXMThrowException::getPool().getStatistics().count, 8u);
}

}  // namespace
