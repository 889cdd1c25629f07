// The printer with a PC-BIOS-style status byte.
#pragma once

#include <string>
#include <vector>

// Each value is a separate bit, so one status can combine several: 0x80 | 0x10 gives 0x90.
constexpr int printerNotBusy = 0x80;
constexpr int printerAcknowledge = 0x40;
constexpr int printerOutOfPaper = 0x20;
constexpr int printerSelected = 0x10;
constexpr int printerIoError = 0x08;
constexpr int printerTimeout = 0x01;

// The states the program tells apart, as the BIOS reports them.
constexpr int printerReadyStatus = printerNotBusy | printerSelected;
constexpr int printerMissingStatus = printerOutOfPaper | printerSelected;  // no cable, no printer
constexpr int printerStoppedStatus = printerSelected | printerIoError;     // not online
constexpr int printerNoPaperStatus = printerOutOfPaper | printerSelected | printerIoError;

int printerStatus();
bool printLines(const std::vector<std::string>& cp437Lines);
