// Registers and bits of the 8250/16550 UART and the 8259 interrupt controllers, named once,
// as the data sheets name them. UART offsets are relative to the port's base address.
#pragma once

#include <cstdint>

// UART register offsets.
constexpr std::uint16_t uartRbr = 0;  // receive buffer (read, DLAB off)
constexpr std::uint16_t uartThr = 0;  // transmit holding (write, DLAB off)
constexpr std::uint16_t uartDll = 0;  // divisor latch low (DLAB on)
constexpr std::uint16_t uartIer = 1;  // interrupt enable (DLAB off)
constexpr std::uint16_t uartDlm = 1;  // divisor latch high (DLAB on)
constexpr std::uint16_t uartIir = 2;  // interrupt identification (read)
constexpr std::uint16_t uartFcr = 2;  // FIFO control (write)
constexpr std::uint16_t uartLcr = 3;  // line control
constexpr std::uint16_t uartMcr = 4;  // modem control
constexpr std::uint16_t uartLsr = 5;  // line status
constexpr std::uint16_t uartMsr = 6;  // modem status
constexpr std::uint16_t uartScr = 7;  // scratch

// IER bits.
constexpr std::uint8_t uartIerRdi = 0x01;   // received data available
constexpr std::uint8_t uartIerThri = 0x02;  // transmitter holding register empty
constexpr std::uint8_t uartIerRlsi = 0x04;  // receiver line status
constexpr std::uint8_t uartIerMsi = 0x08;   // modem status

// IIR values and bits.
constexpr std::uint8_t uartIirNoInt = 0x01;      // no interrupt pending
constexpr std::uint8_t uartIirMsi = 0x00;        // modem status change pending
constexpr std::uint8_t uartIirThri = 0x02;       // transmitter holding register empty
constexpr std::uint8_t uartIirRdi = 0x04;        // received data available
constexpr std::uint8_t uartIirRlsi = 0x06;       // receiver line status
constexpr std::uint8_t uartIirIdMask = 0x06;     // the interrupt identity bits
constexpr std::uint8_t uartIirFifos = 0xC0;      // FIFOs enabled
constexpr std::uint8_t uartIirHighestId = 0x07;  // any larger value: no UART answered

// FCR bits.
constexpr std::uint8_t uartFcrEnableFifo = 0x01;
constexpr std::uint8_t uartFcrTrigger8 = 0x80;  // receive trigger level 8 bytes
constexpr std::uint8_t uartFcrSetting = uartFcrEnableFifo | uartFcrTrigger8;

// LCR bits.
constexpr std::uint8_t uartLcrWordLengthMask = 0x03;  // data bits - 5
constexpr std::uint8_t uartLcrStop = 0x04;            // two stop bits
constexpr std::uint8_t uartLcrParity = 0x08;          // parity enable
constexpr std::uint8_t uartLcrEvenParity = 0x10;      // even (with parity enable)
constexpr std::uint8_t uartLcrStickParity = 0x20;
constexpr std::uint8_t uartLcrBreak = 0x40;
constexpr std::uint8_t uartLcrDlab = 0x80;  // divisor latch access

// MCR bits.
constexpr std::uint8_t uartMcrDtr = 0x01;
constexpr std::uint8_t uartMcrRts = 0x02;
constexpr std::uint8_t uartMcrOut1 = 0x04;
constexpr std::uint8_t uartMcrOut2 = 0x08;  // gates the UART's interrupt line on a PC
constexpr std::uint8_t uartMcrLoop = 0x10;

// LSR bits.
constexpr std::uint8_t uartLsrDr = 0x01;    // data ready
constexpr std::uint8_t uartLsrOe = 0x02;    // overrun error
constexpr std::uint8_t uartLsrPe = 0x04;    // parity error
constexpr std::uint8_t uartLsrFe = 0x08;    // framing error
constexpr std::uint8_t uartLsrBi = 0x10;    // break interrupt
constexpr std::uint8_t uartLsrThre = 0x20;  // transmit holding register empty
constexpr std::uint8_t uartLsrTemt = 0x40;  // transmitter empty
constexpr std::uint8_t uartLsrIdle = uartLsrThre | uartLsrTemt;
constexpr std::uint8_t uartLsrNoDevice = 0xFF;  // what an empty bus reads

// MSR bits.
constexpr std::uint8_t uartMsrDcts = 0x01;
constexpr std::uint8_t uartMsrDdsr = 0x02;
constexpr std::uint8_t uartMsrTeri = 0x04;
constexpr std::uint8_t uartMsrDdcd = 0x08;
constexpr std::uint8_t uartMsrCts = 0x10;
constexpr std::uint8_t uartMsrDsr = 0x20;
constexpr std::uint8_t uartMsrRi = 0x40;
constexpr std::uint8_t uartMsrDcd = 0x80;

// Divisor latch clock: the UART's 1.8432 MHz crystal divided by 16.
constexpr double uartBaseBaud = 115200.0;

// 8259 interrupt controllers: command port (OCW2), mask register at command port + 1.
constexpr std::uint16_t picMasterCommand = 0x20;
constexpr std::uint16_t picSlaveCommand = 0xA0;
constexpr std::uint16_t picMaskOffset = 1;
constexpr std::uint8_t picSpecificEoi = 0x60;  // + IRQ line
constexpr std::uint8_t picCascadeIrq = 2;      // the slave's input on the master
constexpr std::uint8_t picSetPriority = 0xC0;  // + the line that gets the lowest priority
constexpr std::uint8_t picPriorityIrq1Lowest = picSetPriority + 1;  // IRQ 2, 3, 4 come first
constexpr std::uint8_t picPriorityIrq7Lowest = picSetPriority + 7;  // IRQ 0 first again

// Interrupt vectors of the IRQ lines.
constexpr int irqMasterVectorBase = 0x08;  // IRQ 0..7  -> 0x08..0x0F
constexpr int irqSlaveVectorBase = 0x70;   // IRQ 8..15 -> 0x70..0x77
constexpr int irqLinesPerController = 8;

// The COM ports of a PC.
constexpr int comPortCount = 4;
constexpr std::uint16_t comBase[comPortCount + 1] = {0, 0x3F8, 0x2F8, 0x3E8, 0x2E8};
constexpr int comIrq[comPortCount + 1] = {0, 4, 3, 4, 3};

constexpr int irqVector(int irq) {
    return irq < irqLinesPerController ? irqMasterVectorBase + irq
                                       : irqSlaveVectorBase + irq - irqLinesPerController;
}
constexpr std::uint8_t irqMaskBit(int irq) {
    return static_cast<std::uint8_t>(1u << (irq % irqLinesPerController));
}

// Printer-port status registers and the acknowledge line the hand key pulls to ground.
constexpr std::uint16_t lpt1Status = 0x379;
constexpr std::uint16_t lpt2Status = 0x279;
constexpr std::uint8_t lptStatusAck = 0x40;
