/*
 * Forwards each call to the object machine() returns at that moment, so callers need no reference
 * to it and no state is kept here.
 */
#include "platform/ports.h"

std::uint8_t portIn(std::uint16_t port) {
    return machine().portIn(port);
}
void portOut(std::uint16_t port, std::uint8_t value) {
    machine().portOut(port, value);
}
InterruptHandler interruptVector(int number) {
    return machine().interruptVector(number);
}
void setInterruptVector(int number, InterruptHandler handler) {
    machine().setInterruptVector(number, handler);
}
// Passes a plain flag and counts nothing, so nested disable and enable pairs are not tracked at
// this level.
void disableInterrupts() {
    machine().setInterruptsEnabled(false);
}
void enableInterrupts() {
    machine().setInterruptsEnabled(true);
}
std::uint8_t readHandlerCodeByte(int vector, int offset) {
    return machine().readHandlerCodeByte(vector, offset);
}
void softwareInterrupt(int number, CpuRegisters& registers) {
    machine().softwareInterrupt(number, registers);
}
std::string keyPortProblem(int keyerPort) {
    return machine().keyPortProblem(keyerPort);
}
