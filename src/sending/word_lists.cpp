/*
 * Holds a fixed table of capital-letter words and gives it out in two ways: whole, as a view to
 * walk through, or one entry at a time by a random index. The table is a compile-time constant
 * with no state beside it, so neither function needs any setup or order of calls. Both hand out
 * views into the program's own constant data, with no copying and nothing for the caller to free.
 * The table itself can't be reached by name from elsewhere, so these two functions are the way in.
 */
#include "sending/word_lists.h"

#include <iterator>

#include "platform/random.h"

namespace {

// Everyday English first, then the words, abbreviations and Q codes of a contact.
constexpr std::string_view wordList[] = {
    "THE",         "OF",       "AND",         "TO",         "IN",          "IS",        "IT",
    "YOU",         "THAT",     "WAS",         "FOR",        "ON",          "ARE",       "WITH",
    "AS",          "HIS",      "THEY",        "BE",         "AT",          "ONE",       "HAVE",
    "THIS",        "FROM",     "OR",          "HAD",        "BY",          "NOT",       "WORD",
    "BUT",         "WHAT",     "SOME",        "WE",         "CAN",         "OUT",       "OTHER",
    "WERE",        "ALL",      "THERE",       "WHEN",       "UP",          "USE",       "YOUR",
    "HOW",         "SAID",     "AN",          "EACH",       "SHE",         "WHICH",     "DO",
    "THEIR",       "TIME",     "IF",          "WILL",       "WAY",         "ABOUT",     "MANY",
    "THEN",        "THEM",     "WRITE",       "WOULD",      "LIKE",        "SO",        "THESE",
    "HER",         "LONG",     "MAKE",        "THING",      "SEE",         "HIM",       "TWO",
    "HAS",         "LOOK",     "MORE",        "DAY",        "COULD",       "GO",        "COME",
    "DID",         "NUMBER",   "SOUND",       "NO",         "MOST",        "PEOPLE",    "MY",
    "OVER",        "KNOW",     "WATER",       "THAN",       "CALL",        "FIRST",     "WHO",
    "MAY",         "DOWN",     "SIDE",        "BEEN",       "NOW",         "FIND",      "ANY",
    "NEW",         "WORK",     "PART",        "TAKE",       "GET",         "PLACE",     "MADE",
    "LIVE",        "WHERE",    "AFTER",       "BACK",       "LITTLE",      "ONLY",      "ROUND",
    "MAN",         "YEAR",     "CAME",        "SHOW",       "EVERY",       "GOOD",      "ME",
    "GIVE",        "OUR",      "UNDER",       "NAME",       "VERY",        "THROUGH",   "JUST",
    "FORM",        "SENTENCE", "GREAT",       "THINK",      "SAY",         "HELP",      "LOW",
    "LINE",        "DIFFER",   "TURN",        "CAUSE",      "MUCH",        "MEAN",      "BEFORE",
    "MOVE",        "RIGHT",    "BOY",         "OLD",        "TOO",         "SAME",      "TELL",
    "DOES",        "SET",      "THREE",       "WANT",       "AIR",         "WELL",      "ALSO",
    "PLAY",        "SMALL",    "END",         "PUT",        "HOME",        "READ",      "HAND",
    "PORT",        "LARGE",    "SPELL",       "ADD",        "EVEN",        "LAND",      "HERE",
    "MUST",        "BIG",      "HIGH",        "SUCH",       "FOLLOW",      "ACT",       "WHY",
    "ASK",         "MEN",      "CHANGE",      "WENT",       "LIGHT",       "KIND",      "OFF",
    "NEED",        "HOUSE",    "PICTURE",     "TRY",        "US",          "AGAIN",     "ANIMAL",
    "POINT",       "MOTHER",   "WORLD",       "NEAR",       "BUILD",       "SELF",      "EARTH",
    "FATHER",      "HEAD",     "STAND",       "OWN",        "PAGE",        "SHOULD",    "COUNTRY",
    "FOUND",       "ANSWER",   "SCHOOL",      "GROW",       "STUDY",       "STILL",     "LEARN",
    "PLANT",       "COVER",    "FOOD",        "SUN",        "FOUR",        "BETWEEN",   "STATE",
    "KEEP",        "EYE",      "NEVER",       "LAST",       "LET",         "THOUGHT",   "CITY",
    "TREE",        "CROSS",    "FARM",        "HARD",       "START",       "MIGHT",     "STORY",
    "SAW",         "FAR",      "SEA",         "DRAW",       "LEFT",        "LATE",      "RUN",
    "WHILE",       "PRESS",    "CLOSE",       "NIGHT",      "REAL",        "LIFE",      "FEW",
    "NORTH",       "OPEN",     "SEEM",        "TOGETHER",   "NEXT",        "WHITE",     "BEGIN",
    "GOT",         "WALK",     "EXAMPLE",     "EASE",       "PAPER",       "GROUP",     "ALWAYS",
    "MUSIC",       "THOSE",    "BOTH",        "MARK",       "OFTEN",       "LETTER",    "UNTIL",
    "MILE",        "RIVER",    "CAR",         "FEET",       "CARE",        "SECOND",    "BOOK",
    "CARRY",       "TOOK",     "SCIENCE",     "EAT",        "ROOM",        "FRIEND",    "BEGAN",
    "IDEA",        "FISH",     "MOUNTAIN",    "STOP",       "ONCE",        "BASE",      "HEAR",
    "HORSE",       "CUT",      "SURE",        "WATCH",      "COLOR",       "FACE",      "WOOD",
    "MAIN",        "ENOUGH",   "PLAIN",       "GIRL",       "USUAL",       "YOUNG",     "READY",
    "ABOVE",       "EVER",     "RED",         "LIST",       "THOUGH",      "FEEL",      "TALK",
    "BIRD",        "SOON",     "BODY",        "DOG",        "FAMILY",      "DIRECT",    "LEAVE",
    "SONG",        "MEASURE",  "DOOR",        "PRODUCT",    "BLACK",       "SHORT",     "CLASS",
    "WIND",        "QUESTION", "HAPPEN",      "COMPLETE",   "SHIP",        "AREA",      "HALF",
    "ROCK",        "ORDER",    "FIRE",        "SOUTH",      "PROBLEM",     "PIECE",     "TOLD",
    "KNEW",        "PASS",     "SINCE",       "TOP",        "WHOLE",       "KING",      "SPACE",
    "HEARD",       "BEST",     "HOUR",        "BETTER",     "TRUE",        "DURING",    "HUNDRED",
    "FIVE",        "REMEMBER", "STEP",        "EARLY",      "HOLD",        "WEST",      "GROUND",
    "REACH",       "FAST",     "SING",        "LISTEN",     "SIX",         "TABLE",     "TRAVEL",
    "LESS",        "MORNING",  "TEN",         "SIMPLE",     "SEVERAL",     "TOWARD",    "WAR",
    "LAY",         "AGAINST",  "SLOW",        "CENTER",     "LOVE",        "PERSON",    "MONEY",
    "SERVE",       "APPEAR",   "ROAD",        "MAP",        "RAIN",        "RULE",      "PULL",
    "COLD",        "NOTICE",   "VOICE",       "POWER",      "TOWN",        "FINE",      "DRIVE",
    "DARK",        "MACHINE",  "NOTE",        "WAIT",       "PLAN",        "FIGURE",    "STAR",
    "BOX",         "FIELD",    "REST",        "ABLE",       "POUND",       "DONE",      "DRY",
    "WONDER",      "LAUGH",    "THOUSAND",    "AGO",        "RAN",         "CHECK",     "GAME",
    "SHAPE",       "YES",      "HOT",         "MISS",       "BRING",       "HEAT",      "SNOW",
    "TIRE",        "FILL",     "EAST",        "WEIGHT",     "LANGUAGE",    "AMONG",     "RADIO",
    "ANTENNA",     "ROTATOR",  "TOWER",       "BEAM",       "DIPOLE",      "VERTICAL",  "LOOP",
    "QUAD",        "YAGI",     "WIRE",        "COAX",       "FEEDER",      "TUNER",     "RIG",
    "TRANSCEIVER", "RECEIVER", "TRANSMITTER", "AMPLIFIER",  "KEY",         "PADDLE",    "BUG",
    "STRAIGHT",    "KEYER",    "MIKE",        "SPEAKER",    "HEADPHONES",  "BATTERY",   "SUPPLY",
    "WATTS",       "SIGNAL",   "SIGNALS",     "REPORT",     "STRONG",      "WEAK",      "FADING",
    "NOISE",       "STATIC",   "QRM",         "QRN",        "QSB",         "QRP",       "QRO",
    "QRT",         "QRV",      "QRZ",         "QSL",        "QSO",         "QSY",       "QTH",
    "QRL",         "QRS",      "QRQ",         "QRX",        "CQ",          "DE",        "ES",
    "HR",          "HW",       "FB",          "OM",         "YL",          "XYL",       "OP",
    "RST",         "UR",       "TNX",         "TKS",        "PSE",         "AGN",       "BK",
    "KN",          "SK",       "AR",          "CL",         "GM",          "GA",        "GE",
    "GN",          "CUL",      "BCNU",        "WX",         "TEMP",        "SUNNY",     "CLOUDY",
    "RAINY",       "WINDY",    "FOG",         "WARM",       "DEGREES",     "CONTEST",   "CONTACT",
    "STATION",     "CALLSIGN", "BAND",        "BANDS",      "METERS",      "FREQUENCY", "DX",
    "LOG",         "CARD",     "BUREAU",      "CLUB",       "LICENSE",     "EXAM",      "MORSE",
    "CODE",        "SPEED",    "COPY",        "HAM",        "AMATEUR",     "OPERATOR",  "PORTABLE",
    "MOBILE",      "SHACK",    "EQUIPMENT",   "ANT",        "PWR",         "INFO",      "RPT",
    "SOLID",       "BUSINESS", "HOPE",        "CONDITIONS", "PROPAGATION", "SKIP",      "NET",
    "TRAFFIC",     "MESSAGE",  "EMERGENCY",   "SUMMIT",     "PARK",        "TEST",
};

}  // namespace

// The array converts to a span that takes its length from the array type, so a word added to or
// removed from the table changes the length here without a further edit. The table and the
// literals behind it last as long as the program, so a caller may keep the span or a word from it.
// The words come in table order, everyday English before the radio terms, and are not sorted: a
// caller that looks for a word has to scan, not search by halves. The elements are constant and
// can't be changed through the span.
std::span<const std::string_view> commonWords() {
    return wordList;
}

// The index has to lie between 0 and the table's length minus one, and nothing here checks it: the
// code relies on randomInt to stay below the bound it is given. The length is taken from the table
// at compile time, so the bound follows when words are added, and it is cast because std::size
// gives an unsigned type. The table must not become empty, since there would be no valid index.
// Nothing remembers the last draw, so the same word may come twice running; a caller that wants
// different words has to compare them itself. The result stays valid after further calls, as it
// points to a constant literal.
std::string_view randomCommonWord() {
    return wordList[randomInt(static_cast<int>(std::size(wordList)))];
}
