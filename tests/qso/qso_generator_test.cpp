/*
 * Feeds the student's decoded transmissions to makeQsoReply one at a time and checks the partner
 * station's answer. Each text goes in through receivedText, and the reply comes back in
 * textBuffer, where it is matched against the wordings allowed for every line. The contact's
 * progress lives in globals such as qsoStage, topicUsed, qsoStation and keyerStop, so each reply
 * depends on those before it and the order of transmissions matters. A test that holds several
 * contacts has to call startRun between them, or the next one would carry on the old contact.
 * Further tests cover empty input and the screen rows.
 */
#include "qso/qso_generator.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "base/program_state.h"
#include "base/screen_frame.h"
#include "platform/text_console.h"
#include "qso/qso_station.h"
#include "qso/reply_texts.h"
#include "support/program_fixture.h"

namespace {

// One transmission of the student and the reply lines 1.. expected (all further lines empty).
struct Exchange {
    std::string received;
    std::vector<Alternatives> lines;
    int stageAfter;
    // Defaults to false, so only exchanges that end the contact have to give it.
    bool stopAfter = false;
};

// The exchanges share one run: a topic used up by an earlier one stays used for the later ones.
struct Contact {
    const char* what;
    std::vector<Exchange> exchanges;
};

}  // namespace

class QsoGeneratorTest : public ProgramTest {
  protected:
    void SetUp() override {
        ProgramTest::SetUp();
        selectWorkWindow();
    }

    // What the keyer does before every run.
    void startRun() {
        // Neither topicUsed nor the old station is reset here. Contacts that expect NAME to be
        // answered again therefore also check that the generator frees the topics when a new
        // contact begins.
        receivedText.clear();
        qsoStage = stageWaitingForCall;
        studentCallKnown = false;
        qsoPartnerReady = false;
        keyerStop = false;
    }

    // A real transmission is used up and leaves receivedText empty, while an empty one or a single
    // space stays in it.
    void reply(std::string_view received) {
        receivedText = received;
        makeQsoReply();
    }

    // The station supplies the details the expected wordings depend on, so it must be the one
    // drawn for the current run.
    void expectLines(const std::vector<Alternatives>& lines, const StationText& station,
                     const std::string& context) {
        EXPECT_TRUE(bufferHolds(lines, station)) << context;
    }
};

TEST_F(QsoGeneratorTest, ContactsAsKeyed) {
    // An answer is wrapped in withEquals when another answer follows it, and the last one stands
    // bare. "NAME QTH" thus gives the name with it, the QTH without it, an empty line and the
    // sign-off. A call needs the right shape: "AB" and "DL12AB" bring only qrm and leave the stage
    // waiting, while "DL1*B" passes.
    std::vector<Contact> contacts = {
        {"no call yet, then the call",
         {{"CQ CQ CQ DE AB K ", {qrm}, stageWaitingForCall},
          {"QRZ DL12AB K ", {qrm}, stageWaitingForCall},
          {"DE DL1ABC K ", {answer}, stageConversation}}},
        {"a five-character call with an undecoded character",
         {{"DE DL1*B ", {answer}, stageConversation}}},
        {"keywords in the calling transmission get no answer",
         {{"DL1ABC NAME QTH WX RIG K ", {answer}, stageConversation}}},
        {"two new keywords",
         {{"DL1ABC ", {answer}, stageConversation},
          {"NAME QTH ", {withEquals(nameReply), qthReply, empty, signOff}, stageConversation}}},
        {"every keyword in table order",
         {{"DL1ABC ", {answer}, stageConversation},
          {"WX RIG ANTENNA CALL NAME QTH QSL RST ",
           {withEquals(wxReply), withEquals(rigReply), withEquals(antennaReply),
            withEquals(callReply), withEquals(nameReply), withEquals(qthReply),
            withEquals(qslReply), rstReply, empty, signOff},
           stageConversation}}},
        {"a transmission without the closing space",
         {{"DE DL1ABC", {answer}, stageConversation},
          {"QTH", {qthReply, empty, signOff}, stageConversation}}},
        {"one topic with two of its words",
         {{"DL1ABC ", {answer}, stageConversation},
          {"RX-TX TX ", {rigReply, empty, signOff}, stageConversation}}},
        {"a keyword answered once per contact",
         {{"DL1ABC ", {answer}, stageConversation},
          {"NAME ", {nameReply, empty, signOff}, stageConversation},
          {"NAME ", {questionsExcept(topicName, topicName), signOff}, stageConversation}}},
        {"a word that is not last brings up nothing",
         {{"DL1ABC ", {answer}, stageConversation},
          {"NAME OK ", {nameReply, empty, signOff}, stageConversation},
          {"OK QTH ", {qthReply, empty, signOff}, stageConversation}}},
        {"words are compared whole",
         {{"DL1ABC ", {answer}, stageConversation},
          {"NAME? NAMES ANT. ", {antennaReply, empty, signOff}, stageConversation},
          {"NAME? ", {questionsExcept(topicAntenna, topicAntenna), signOff}, stageConversation},
          {"NAMES ", {questionsExcept(topicAntenna, topicAntenna), signOff}, stageConversation}}},
        {"73 last ends the contact without a sign-off",
         {{"DL1ABC ", {answer}, stageConversation},
          {"NAME RIG 73 ",
           {withEquals(nameReply), withEquals(rigReply), seventyThree},
           stageConversation,
           true}}},
        {"73 answered before a later keyword keeps the sign-off",
         {{"DL1ABC ", {answer}, stageConversation},
          {"73 QSL ",
           {withEquals(seventyThree), qslReply, empty, signOff},
           stageConversation,
           true}}},
    };
    // Each spelling gets a contact of its own below. In a shared one, "TX" after "RXTX" would find
    // the rig topic already answered.
    const std::pair<const char*, const Alternatives*> spellings[] = {
        {"RXTX", &rigReply},     {"TX", &rigReply},      {"TRANCIVER", &rigReply},
        {"RIG", &rigReply},      {"RX-TX", &rigReply},   {"ANTENNA", &antennaReply},
        {"ANT.", &antennaReply}, {"ANT", &antennaReply}, {"CALL", &callReply},
        {"QSL", &qslReply},      {"RST", &rstReply},     {"WX", &wxReply},
    };
    for (const auto& [word, answerLine] : spellings) {
        contacts.push_back(
            {word,
             {{"DL1ABC ", {answer}, stageConversation},
              {std::string(word) + " ", {*answerLine, empty, signOff}, stageConversation}}});
    }
    for (const Contact& contact : contacts) {
        startRun();
        StationText station;
        for (const Exchange& exchange : contact.exchanges) {
            reply(exchange.received);
            // Every reply of the run comes from the station drawn for the first one.
            if (station.c.empty() || station.s.empty()) station = currentStation();
            const std::string context =
                std::string(contact.what) + ", \"" + exchange.received + "\"";
            expectLines(exchange.lines, station, context);
            EXPECT_EQ(qsoStage, exchange.stageAfter) << context;
            EXPECT_EQ(keyerStop, exchange.stopAfter) << context;
            // Holds for refused calls and for the end of a contact too; leftover text would run
            // into the next transmission.
            EXPECT_TRUE(receivedText.empty()) << context;
        }
    }
}

// The station brings up its six topics one by one, then closes; its closing "73" leaves the
// student's 73 unanswered and the next transmission ends the contact.
TEST_F(QsoGeneratorTest, ClosingAfterSixTopics) {
    // Once the station has closed, a plain word and a 73 must end the contact with the same reply.
    for (const char* last : {"OK ", "73 "}) {
        startRun();
        reply("DE DL1ABC K ");
        const StationText station = currentStation();
        for (int topic = 1; topic <= topicRst; ++topic) {
            // Read before the reply, because the reply marks its topic as used and the list would
            // then lack the question just asked.
            const Alternatives open = openQuestions();
            reply("OK ");
            expectLines({open, signOff}, station, "topic " + std::to_string(topic));
            EXPECT_FALSE(keyerStop);
        }
        for (int topic = 1; topic <= topicRst; ++topic) EXPECT_TRUE(topicUsed[topic]) << topic;
        reply("OK ");
        expectLines({closing, signOff}, station, "closing");
        EXPECT_FALSE(keyerStop);
        // The closing alone leaves keyerStop false; it takes this further transmission to set it.
        reply(last);
        expectLines({{"73 and gl"}, signOff}, station, last);
        EXPECT_TRUE(keyerStop) << last;
    }
}

TEST_F(QsoGeneratorTest, StationsOwnWxQuestionBlocksTheStudentsWx) {
    reply("DE DL1ABC K ");
    const StationText station = currentStation();
    // Which topic the station picks next is not fixed, so the loop goes on until WX has come up.
    // The assertion leaves the test if the contact ends first, which keeps the loop from running
    // on.
    while (!topicUsed[topicWx]) {
        reply("OK ");
        ASSERT_FALSE(keyerStop);
    }
    // The next open topic, or the closing when WX was the last one.
    const Alternatives open = openQuestions();
    // With WX already used, the student's WX counts like any word without an answer, and the
    // station moves on as it does after "OK".
    reply("WX ");
    expectLines({open.empty() ? closing : open, signOff}, station, "WX after the station's WX");
}

TEST_F(QsoGeneratorTest, ASingleSpaceKeysNothingAndChangesNothing) {
    reply("DE DL1ABC K ");
    const std::string call = qsoStation.call.str();
    // Without this the check for no tones below would find those of the first reply.
    m.clearTones();  // the first reply was keyed
    // A reply would scroll this row away, so finding the marker in place shows that the screen was
    // not touched.
    writeAt(1, 19, "marker");
    for (std::string_view nothing : {" ", ""}) {
        // Stale text in the buffer must be cleared even when there is nothing to answer.
        textBuffer[3] = "left over";
        reply(nothing);
        EXPECT_EQ(receivedText.str(), nothing);
        for (int line = 1; line <= textBufferLines; ++line) EXPECT_TRUE(textBuffer[line].empty());
        EXPECT_EQ(qsoStage, stageConversation);
        EXPECT_EQ(qsoStation.call.str(), call);
        EXPECT_EQ(workText(19), "marker");
        EXPECT_TRUE(m.tones().empty());
    }
}

TEST_F(QsoGeneratorTest, ReplyMakesRoomBelowTheDecodedText) {
    // Numbered rows show where each line ends up after the scroll.
    for (int row = 1; row <= 23; ++row) writeAt(1, row, "row " + std::to_string(row));
    reply("CQ DE DL1ABC ");
    EXPECT_EQ(sendColumn, 1);
    // The reply has been sent in full by the time makeQsoReply returns.
    EXPECT_FALSE(qsoSending);
    for (int row = 1; row <= 11; ++row) EXPECT_EQ(workText(row), "row " + std::to_string(row));
    // Row 12 keeps what moved up; the sender writes the one-line reply on row 13.
    EXPECT_EQ(workText(12), "row 19");
    // The buffer keeps the reply's own case while the screen shows capitals, so the expected text
    // is raised before comparing.
    std::string keyed = trimRight(textBuffer[1].str());
    for (char& c : keyed) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(workText(13), keyed);
    // Rows 12 to 23 moved up by seven: row 14 now holds row 21 and row 16 holds row 23. Old row 20
    // landed on row 13 and was overwritten by the reply.
    for (int row = 14; row <= 16; ++row) EXPECT_EQ(workText(row), "row " + std::to_string(row + 7));
}

// Each keyer run gets a station of its own; within a run the station stays.
TEST_F(QsoGeneratorTest, NewStationForEveryRun) {
    startRun();
    reply("DE DL1ABC K ");
    const std::string firstCall = qsoStation.call.str();
    reply("NAME ");
    EXPECT_EQ(qsoStation.call.str(), firstCall);
    startRun();
    reply("DE DK2XY K ");
    EXPECT_NE(qsoStation.call.str(), firstCall);
    EXPECT_EQ(studentCall.str(), "DK2XY");
    // NAME was already answered in the first run, so a full answer here shows that used topics do
    // not carry over.
    reply("NAME ");
    expectLines({nameReply, empty, signOff}, currentStation(), "NAME in the new contact");
}
