/*
 * Turns the pending file error into a number in fileStatus and, if there is one, a full-screen
 * message that waits for a key. Callers run it after their file work and then test fileStatus,
 * which is 0 on success. The report clears the window, so callers have to redraw what they need.
 */
#include "storage/disk_error.h"

#include <string>

#include "base/program_state.h"
#include "base/title_box.h"
#include "platform/files.h"
#include "platform/keyboard.h"
#include "platform/models/cp437.h"
#include "platform/text_console.h"

namespace {

struct DiskErrorMessage {
    int code;
    const char* text;  // UTF-8
};

constexpr DiskErrorMessage messages[] = {
    {2, "File not found"},
    {3, "Path not found"},
    {5, "Zugriff verweigert"},
    {6, "Ungültige Dateibehandlung"},
    {8, "Not enough memory"},
    {10, "Ungültige Environment-Variablen"},
    {11, "Ungültiges Befehlsformat"},
    {15, "Ungültige Laufwerksbezeichnung"},
    {18, "Keine weiteren Dateieinträge"},
    {19, "Diskette ist schreibgeschützt"},
    {20, "Fehlerhafte Platte"},
    {21, "Disk not ready"},
    {25, "Suchoperation erfolglos"},
    {26, "Keine DOS Diskette"},
    {29, "Schreibfehler"},
    {30, "Lesefehler"},
    {80, "Datei exestiert bereits"},
    {82, "Datei kann nicht erstellt werden"},
    {100, "Can't load/save VIDARIVO.PAR - load standardparameter!"},
    {103, "Can't load/save VIDARIVO.PAR - load standardparameter!"},
};

constexpr const char* unlistedMessage = "Disk Error";

}  // namespace

std::string diskErrorMessage(int code) {
    const char* text = unlistedMessage;
    // The scan runs to the end of the table, so if a code were listed twice the later text would
    // win.
    for (const DiskErrorMessage& m : messages) {
        if (m.code == code) text = m.text;
    }
    // If the text cannot be converted, the UTF-8 original is returned instead of nothing.
    return utf8ToCp437(text).value_or(text);
}

void reportDiskError() {
    fileStatus = static_cast<std::int16_t>(takeDiskError());
    if (fileStatus == 0) return;
    clearWindow();
    drawTitleBox(32, 2, "    DISK  ERROR    ");
    gotoXY(2, 8);
    writeLine("Dos ERROR Nr.: " + std::to_string(fileStatus) + "  -  " +
              diskErrorMessage(fileStatus));
    gotoXY(1, 20);
    writeLine(" Any key!");
    // An extended key arrives as two codes; the second is read here so that it does not reach the
    // next reader as a key of its own.
    if (readKey() == keyExtended) readKey();
}
