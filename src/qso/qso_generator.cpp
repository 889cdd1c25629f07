#include "qso/qso_generator.h"

#include <algorithm>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "base/program_state.h"
#include "platform/random.h"
#include "platform/text_console.h"
#include "qso/qso_station.h"
#include "sending/text_sender.h"

BoundedString<6> studentCall;

namespace {

// Contact stages, one reply per transmission:
//
//   +-> 1 waiting for the call --(no word of 5-6 characters with one digit)--> QRM phrase
//   |     | call found
//   |     v
//   |   2 greeting (this reply only) --> 3 conversation: keyword answers or a topic of the
//   |                                      station's own, then the sign-off
//   |                                      six topics covered: closing, then "73 and gl"
//   +-- the keyer's next run             "73" answered or "73 and gl": keyerStop

using PhraseVariants = std::vector<TextLine>;

// Every phrase of one reply, built from the station and the student's call.
struct QsoPhrases {
    PhraseVariants answer, qrm, closing;
    PhraseVariants wxReply, rigReply, antennaReply, callReply, seventyThreeReply;
    PhraseVariants nameReply, qthReply, qslReply, rstReply;
    std::array<PhraseVariants, topicRst + 1> topicQuestion;  // topics 1..6
    TextLine final, signOff;
};

// The parts joined; TextLine keeps the first 80 characters.
TextLine phrase(std::initializer_list<std::string_view> parts) {
    TextLine line;
    for (std::string_view part : parts) line.append(part);
    return line;
}

QsoPhrases buildQsoPhrases(const QsoStation& station, std::string_view partnerCall) {
    const std::string_view s = partnerCall;
    const std::string_view c = station.call;
    const std::string_view n = station.name;
    const std::string_view q = station.qth;
    const std::string_view r = station.rig;
    const std::string_view a = station.antenna;
    const std::string_view w = station.weather;
    const std::string_view t = station.rst;
    QsoPhrases p;
    p.answer = {phrase({s, " ", s, " de ", c, " ", c, " pse k "}),
                phrase({"Hello ", s, " here is ", c, " ", c, " pse k "})};
    p.qrm = {phrase({"sri mni QRM QRM pse rpt agn your call"})};
    p.closing = {phrase({"tks for nice qso 73 73"}),
                 phrase({"hope to hear you agn in the air 73 73"}), phrase({"73 73 good dx"})};
    p.wxReply = {phrase({"WX here in ", q, " = ", w}), phrase({"WX = ", w})};
    p.rigReply = {phrase({"My RIG is a ", r}),
                  phrase({"RXTX = ", r, " and my keyer is an old Junkers"})};
    p.antennaReply = {phrase({"i have only a ", a, " on the house"}),
                      phrase({"My ant = ", a, " 25m over ground"})};
    p.callReply = {phrase({"MY callsign is ", c})};
    p.seventyThreeReply = {phrase({"Wish you the best 73"}), phrase({"tks for nice qso 73 73"}),
                           phrase({"hope to hear you agn in the air 73 73"}),
                           phrase({"73 73 good dx"})};
    p.nameReply = {phrase({"My name is ", n, " ", n})};
    p.qthReply = {phrase({"My QTH QTH is ", q, " ", q})};
    p.qslReply = {phrase({"QSL QSL is OK via Buro "})};
    p.rstReply = {phrase({"Your RST RST is ", t, " ", t, " ", t})};
    // The questions carry fixed weather words and reports, not the station's own.
    p.topicQuestion[topicWx] = {phrase({"The WX here sunny and warm = pse tell me your wx"}),
                                phrase({"WX = rainy and coold = pse send your wx rpt"})};
    p.topicQuestion[topicRig] = {
        phrase({"My RXTX is a ", r, " = whats your working condition"}),
        phrase({"RXTX here is a ", r, " = pse send me some infos abt your RXTX"})};
    p.topicQuestion[topicAntenna] = {phrase({"i have only a ", a, " on the house = and your ant"}),
                                     phrase({"i work here with a ", a, " antenna = and your ant"})};
    p.topicQuestion[topicName] = {phrase({"My name is ", n, " = whats your name?"}),
                                  phrase({"My name name is ", n, " = whats your name?"})};
    p.topicQuestion[topicQth] = {phrase({"My QTH is in ", q, " = pse give me your QTH"}),
                                 phrase({"My QTH QTH is in ", q, " = pse give me your QTH"})};
    p.topicQuestion[topicRst] = {phrase({"Your RST RST is 599 559 = pse send me RST RST"}),
                                 phrase({"Your RST RST is 559 559 = pse give me a rapport"})};
    p.final = phrase({"73 and gl"});
    p.signOff = phrase({s, " de ", c});
    return p;
}

struct QsoKeyword {
    std::array<std::string_view, 5> words;  // unused places stay empty and never match
    int flag;
    PhraseVariants QsoPhrases::*answers;
    bool closesContact;
};

// Compared in this order, each word exactly as decoded.
const QsoKeyword keywordTable[] = {
    {{"WX"}, topicWx, &QsoPhrases::wxReply, false},
    {{"RXTX", "TX", "TRANCIVER", "RIG", "RX-TX"}, topicRig, &QsoPhrases::rigReply, false},
    {{"ANTENNA", "ANT.", "ANT"}, topicAntenna, &QsoPhrases::antennaReply, false},
    {{"CALL"}, topicCall, &QsoPhrases::callReply, false},
    {{"73"}, topicSeventyThree, &QsoPhrases::seventyThreeReply, true},
    {{"NAME"}, topicName, &QsoPhrases::nameReply, false},
    {{"QTH"}, topicQth, &QsoPhrases::qthReply, false},
    {{"QSL"}, topicQsl, &QsoPhrases::qslReply, false},
    {{"RST"}, topicRst, &QsoPhrases::rstReply, false},
};

// The topics the station can bring up itself and the closing flag.
constexpr int lastCountedTopic = topicClosing;
constexpr int topicsBeforeClosing = 6;
constexpr int questionVariants = 2;

constexpr int replyRow = 12;  // the reply is keyed below the keyer's decoded text
constexpr int scrolledLines = 7;

struct Reply {
    int lineCount = 0;                      // keyword answers written
    const QsoKeyword* lastTopic = nullptr;  // the keyword of the last answer
};

const TextLine& pickVariant(const PhraseVariants& variants) {
    return variants[static_cast<std::size_t>(randomInt(static_cast<int>(variants.size())))];
}

// The next word is everything before the first space; the word and that space are removed.
std::string_view takeWord(std::string_view& rest) {
    const std::size_t space = rest.find(' ');
    const std::string_view word = rest.substr(0, space);
    rest.remove_prefix(space == std::string_view::npos ? rest.size() : space + 1);
    return word;
}

bool looksLikeCall(std::string_view word) {
    if (word.size() != 5 && word.size() != 6) return false;
    return std::count_if(word.begin(), word.end(),
                         [](char ch) { return ch >= '0' && ch <= '9'; }) == 1;
}

void searchStudentCall() {
    constexpr std::size_t shortestCall = 5;
    std::string_view rest = receivedText;
    do {
        const std::string_view word = takeWord(rest);
        if (looksLikeCall(word)) {
            studentCall = word;
            studentCallKnown = true;
        }
    } while (!studentCallKnown && rest.size() >= shortestCall);
}

const QsoKeyword* matchKeyword(std::string_view word) {
    for (const QsoKeyword& keyword : keywordTable) {
        if (topicUsed[keyword.flag]) continue;
        for (std::string_view entry : keyword.words) {
            if (!entry.empty() && entry == word) return &keyword;
        }
    }
    return nullptr;
}

void answerKeyword(const QsoKeyword& keyword, const QsoPhrases& phrases, Reply& reply) {
    topicUsed[keyword.flag] = true;
    reply.lastTopic = &keyword;
    ++reply.lineCount;
    if (reply.lineCount > 1) textBuffer[reply.lineCount - 1].append(" =");
    textBuffer[reply.lineCount] = pickVariant(phrases.*keyword.answers);
    if (keyword.closesContact) keyerStop = true;
}

// Nothing new was keyed: the station asks about a topic of its own or closes the contact.
void bringUpTopic(const QsoPhrases& phrases) {
    const int covered = static_cast<int>(
        std::count(topicUsed.begin() + 1, topicUsed.begin() + lastCountedTopic + 1, true));
    if (covered >= topicsBeforeClosing) {
        textBuffer[1] = pickVariant(phrases.closing);
        topicUsed[topicSeventyThree] = true;
        topicUsed[topicClosing] = true;
        if (covered > topicsBeforeClosing) {
            textBuffer[1] = phrases.final;
            keyerStop = true;
        }
        return;
    }
    // Below six covered topics one of the topics 1..6 is still open, so this ends.
    int topic = 0;
    do {
        topic = randomInt(topicRst) + 1;
        const int variant = randomInt(questionVariants);
        textBuffer[1] =
            phrases
                .topicQuestion[static_cast<std::size_t>(topic)][static_cast<std::size_t>(variant)];
    } while (topicUsed[topic]);
    topicUsed[topic] = true;
}

// Each new keyword gets a line; a transmission ending without one brings up a topic.
void answerWords(const QsoPhrases& phrases, Reply& reply) {
    std::string_view rest = receivedText;
    while (!rest.empty()) {
        const std::string_view word = takeWord(rest);
        if (const QsoKeyword* keyword = matchKeyword(word)) {
            answerKeyword(*keyword, phrases, reply);
        } else if (textBuffer[1].empty() && rest.empty()) {
            bringUpTopic(phrases);
        }
    }
}

void finishReply(const QsoPhrases& phrases, const Reply& reply) {
    if (studentCallKnown && qsoStage == stageWaitingForCall) {
        textBuffer[1] = pickVariant(phrases.answer);
        qsoStage = stageAnsweringCall;
    }
    const bool saidSeventyThree = reply.lastTopic && reply.lastTopic->closesContact;
    if (!studentCallKnown) {
        textBuffer[1] = phrases.qrm.front();
    } else if (!saidSeventyThree && qsoStage != stageAnsweringCall) {
        // One empty line after keyword answers; right below a topic of the station's own.
        textBuffer[reply.lineCount + 2] = phrases.signOff;
    }
    if (qsoStage == stageAnsweringCall) qsoStage = stageConversation;
}

void keyReply() {
    sendColumn = 1;
    sendRow = replyRow;
    sentChars = 0;
    gotoXY(1, replyRow);
    for (int i = 0; i < scrolledLines; ++i) deleteLine();
    qsoSending = true;
    sendText();
    qsoSending = false;
    receivedText.clear();
}

}  // namespace

std::vector<TextLine> contactPhrases(const QsoStation& station, std::string_view partnerCall) {
    const QsoPhrases p = buildQsoPhrases(station, partnerCall);
    std::vector<TextLine> all;
    for (const PhraseVariants* group :
         {&p.answer, &p.closing, &p.wxReply, &p.rigReply, &p.antennaReply, &p.callReply,
          &p.nameReply, &p.qthReply, &p.qslReply, &p.rstReply})
        all.insert(all.end(), group->begin(), group->end());
    for (const PhraseVariants& question : p.topicQuestion)
        all.insert(all.end(), question.begin(), question.end());
    return all;
}

void makeQsoReply() {
    if (!qsoPartnerReady) generateStation();
    clearTextBuffer();
    if (receivedText.empty() || receivedText == " ") return;
    if (!studentCallKnown) searchStudentCall();
    const QsoPhrases phrases = buildQsoPhrases(qsoStation, studentCall);
    Reply reply;
    if (studentCallKnown && qsoStage != stageWaitingForCall) answerWords(phrases, reply);
    finishReply(phrases, reply);
    keyReply();
}
