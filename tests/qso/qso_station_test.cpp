/*
 * Checks the word tables and the weather phrases of the partner station, then the generator that
 * puts a station together. The table tests compare fixed data and need no setup of their own. The
 * generator test works through shared program state: it spoils topicUsed and qsoPartnerReady,
 * calls generateStation, and reads the result back from qsoStation. Over 2000 draws it also
 * collects what turned up, so that it can judge the spread of the draws as well as the form of
 * each one.
 */
#include "qso/qso_station.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>

#include "morse/morse_table.h"
#include "support/program_fixture.h"

namespace {

bool isUpper(char c) {
    return c >= 'A' && c <= 'Z';
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Every character is a space or has a code once the sender folds it to a capital.
bool keyable(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) {
        // The cast comes first because std::toupper is undefined for a negative char, which a byte
        // above 127 can be. An empty text passes, since there is no character to fail.
        return c == ' ' || hasMorseCode(std::toupper(static_cast<unsigned char>(c)));
    });
}

// The decimal numbers written in a text.
std::vector<int> numbersIn(std::string_view text) {
    std::vector<int> numbers;
    // The header has no step of its own: a character that is no digit moves i on by one, and a run
    // of digits is consumed by the inner loop. "35 dgr" builds 3, then 3 * 10 + 5 = 35, and goes
    // on at the space. A minus sign is skipped like any other character.
    for (std::size_t i = 0; i < text.size();) {
        if (!isDigit(text[i])) {
            ++i;
            continue;
        }
        int value = 0;
        for (; i < text.size() && isDigit(text[i]); ++i) value = value * 10 + (text[i] - '0');
        numbers.push_back(value);
    }
    return numbers;
}

}  // namespace

class QsoStationTest : public ProgramTest {};

TEST_F(QsoStationTest, VocabularyIsKeyableAndOfTheDescribedForms) {
    for (std::string_view name : nameTable) {
        EXPECT_TRUE(name.size() >= 4 && name.size() <= 9) << name;
        EXPECT_TRUE(isUpper(name[0])) << name;
        EXPECT_TRUE(std::all_of(name.begin(), name.end(), [](char c) {
            return std::isalpha(static_cast<unsigned char>(c));
        })) << name;
    }
    int twoWordTowns = 0;
    for (std::string_view town : townTable) {
        EXPECT_TRUE(town.size() >= 3 && town.size() <= 10) << town;
        const auto spaces = std::count(town.begin(), town.end(), ' ');
        EXPECT_LE(spaces, 1) << town;
        if (spaces == 1) ++twoWordTowns;
    }
    EXPECT_EQ(twoWordTowns, 2);
    // A set keeps one of each text, compared by content, so equal sizes mean that no entry is in
    // the table twice.
    EXPECT_EQ(std::set<std::string_view>(nameTable.begin(), nameTable.end()).size(),
              nameTable.size());
    EXPECT_EQ(std::set<std::string_view>(townTable.begin(), townTable.end()).size(),
              townTable.size());

    std::vector<std::string_view> all(nameTable.begin(), nameTable.end());
    all.insert(all.end(), townTable.begin(), townTable.end());
    all.insert(all.end(), rigTable.begin(), rigTable.end());
    all.insert(all.end(), antennaTable.begin(), antennaTable.end());
    for (std::string_view entry : all) EXPECT_TRUE(keyable(entry)) << entry;
}

TEST_F(QsoStationTest, WeatherForms) {
    // The temperature is passed for form 2 as well, although its text has no number to put it in.
    const struct {
        int form, temperature;
        const char* text;
    } table[] = {
        {1, 12, "sunny and 12 dgr"},
        {2, 12, "rainy and cold"},
        {3, 12, "snowy and 12 dgr below zero"},
        {4, 1, "windy = tmp abt 1 dgr"},
        {5, 35, "35 dgr and a heavy shower"},
    };
    for (const auto& row : table)
        EXPECT_EQ(weatherPhrase(row.form, row.temperature).str(), row.text);
}

TEST_F(QsoStationTest, EveryDrawnStationHasTheDescribedForm) {
    std::set<char> letters, digits;
    std::set<std::string> weatherKinds;
    for (int draw = 0; draw < 2000; ++draw) {
        // Both values are set to the opposite of what is expected afterwards, so the checks below
        // hold only if generateStation itself clears the topics and sets the flag.
        topicUsed.fill(true);
        qsoPartnerReady = false;
        generateStation();
        ASSERT_TRUE(qsoPartnerReady);
        ASSERT_TRUE(
            std::none_of(topicUsed.begin(), topicUsed.end(), [](bool used) { return used; }));

        const std::string call = qsoStation.call.str();
        // The length must be asserted before the fixed positions are read: five letters around a
        // digit at index 2.
        ASSERT_EQ(call.size(), 6u);
        for (int i : {0, 1, 3, 4, 5}) {
            ASSERT_TRUE(isUpper(call[i])) << call;
            letters.insert(call[i]);
        }
        ASSERT_TRUE(isDigit(call[2])) << call;
        digits.insert(call[2]);
        ASSERT_TRUE(keyable(call)) << call;

        const std::string rst = qsoStation.rst.str();
        ASSERT_EQ(rst.size(), 3u);
        ASSERT_TRUE(rst[0] == '4' || rst[0] == '5') << rst;
        ASSERT_TRUE(rst[1] >= '1' && rst[1] <= '9') << rst;
        ASSERT_TRUE(rst[2] >= '6' && rst[2] <= '8') << rst;

        const std::string weather = qsoStation.weather.str();
        const std::vector<int> numbers = numbersIn(weather);
        if (weather == "rainy and cold") {
            ASSERT_TRUE(numbers.empty());
        } else {
            ASSERT_EQ(numbers.size(), 1u) << weather;
            ASSERT_TRUE(numbers[0] >= 1 && numbers[0] <= highestTemperature) << weather;
        }
        // Five characters from the first one that is no digit serve as the mark of a form. "sunny
        // and 12 dgr" gives "sunny", and "35 dgr and a heavy shower" gives " dgr ", so a different
        // temperature does not count as a new kind.
        weatherKinds.insert(weather.substr(weather.find_first_not_of("0123456789"), 5));

        ASSERT_NE(std::find(nameTable.begin(), nameTable.end(), qsoStation.name), nameTable.end());
        ASSERT_NE(std::find(townTable.begin(), townTable.end(), qsoStation.qth), townTable.end());
        ASSERT_NE(std::find(rigTable.begin(), rigTable.end(), qsoStation.rig), rigTable.end());
        ASSERT_NE(std::find(antennaTable.begin(), antennaTable.end(), qsoStation.antenna),
                  antennaTable.end());
    }
    // The draws reach the whole alphabet, every digit and every weather form.
    EXPECT_EQ(letters.size(), 26u);
    // Each character collected was already asserted to be a digit, so ten different ones are all
    // of 0 to 9.
    EXPECT_EQ(digits.size(), 10u);
    EXPECT_EQ(weatherKinds.size(), static_cast<std::size_t>(weatherFormCount));
}
