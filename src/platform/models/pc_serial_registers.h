// The PC's hand-key ports as the hardware addresses them: the 8250/16550 UART of COM1..COM4,
// the two 8259 interrupt controllers and the printer ports' status registers. Names follow
// the data sheets; UART offsets are relative to the port's base address.
#pragma once

#include <cstdint>

constexpr int comPortCount = 4;  // COM1..COM4

// --- UART register offsets -----------------------------------------------------------------
constexpr std::uint16_t uartRbr = 0;  // In:  receive buffer (DLAB off)
constexpr std::uint16_t uartThr = 0;  // Out: transmit holding (DLAB off)
constexpr std::uint16_t uartDll = 0;  // Out: divisor latch low (DLAB on)
constexpr std::uint16_t uartIer = 1;  // Out: interrupt enable (DLAB off)
constexpr std::uint16_t uartDlm = 1;  // Out: divisor latch high (DLAB on)
constexpr std::uint16_t uartIir = 2;  // In:  interrupt identification
constexpr std::uint16_t uartFcr = 2;  // Out: FIFO control
constexpr std::uint16_t uartLcr = 3;  // Out: line control
constexpr std::uint16_t uartMcr = 4;  // Out: modem control
constexpr std::uint16_t uartLsr = 5;  // In:  line status
constexpr std::uint16_t uartMsr = 6;  // In:  modem status
constexpr std::uint16_t uartScr = 7;  // I/O: scratch
constexpr int uartRegisterCount = 8;

// --- IER: interrupt enable -------------------------------------------------------------------
constexpr std::uint8_t uartIerRdi = 0x01;   // enable receiver data interrupt
constexpr std::uint8_t uartIerThri = 0x02;  // enable transmitter holding register int.
constexpr std::uint8_t uartIerRlsi = 0x04;  // enable receiver line status interrupt
constexpr std::uint8_t uartIerMsi = 0x08;   // enable modem status interrupt
constexpr std::uint8_t uartIerMask = 0x0F;  // the bits an 8250/16550 has

// --- IIR: interrupt identification ---------------------------------------------------------
constexpr std::uint8_t uartIirNoInt = 0x01;      // no interrupts pending
constexpr std::uint8_t uartIirIdMask = 0x06;     // mask for the interrupt ID
constexpr std::uint8_t uartIirMsi = 0x00;        // modem status interrupt
constexpr std::uint8_t uartIirThri = 0x02;       // transmitter holding register empty
constexpr std::uint8_t uartIirRdi = 0x04;        // receiver data interrupt
constexpr std::uint8_t uartIirRlsi = 0x06;       // receiver line status interrupt
constexpr std::uint8_t uartIirFifos = 0xC0;      // FIFOs enabled (16550)
constexpr std::uint8_t uartIirHighestId = 0x07;  // any larger value: no UART answered

// --- FCR: FIFO control (16550) ---------------------------------------------------------------
constexpr std::uint8_t uartFcrEnableFifo = 0x01;  // enable the FIFOs
constexpr std::uint8_t uartFcrClearRcvr = 0x02;   // clear the receiver FIFO
constexpr std::uint8_t uartFcrClearXmit = 0x04;   // clear the transmitter FIFO
constexpr std::uint8_t uartFcrTrigger8 = 0x80;    // receive trigger level 8 bytes
constexpr std::uint8_t uartFcrSetting = uartFcrEnableFifo | uartFcrTrigger8;  // the driver's

// --- LCR: line control ---------------------------------------------------------------------
constexpr std::uint8_t uartLcrWordLengthMask = 0x03;  // word length: data bits - 5
constexpr std::uint8_t uartLcrStop = 0x04;            // stop bits: 0=1 bit, 1=2 bits
constexpr std::uint8_t uartLcrParity = 0x08;          // parity enable
constexpr std::uint8_t uartLcrEvenParity = 0x10;      // even parity select
constexpr std::uint8_t uartLcrStickParity = 0x20;     // stick parity: the bit is fixed
constexpr std::uint8_t uartLcrBreak = 0x40;           // set break control
constexpr std::uint8_t uartLcrDlab = 0x80;            // divisor latch access bit

// --- MCR: modem control ----------------------------------------------------------------------
constexpr std::uint8_t uartMcrDtr = 0x01;   // DTR complement (the hand key's supply)
constexpr std::uint8_t uartMcrRts = 0x02;   // RTS complement
constexpr std::uint8_t uartMcrOut1 = 0x04;  // Out1 complement
constexpr std::uint8_t uartMcrOut2 = 0x08;  // Out2 complement: gates the IRQ line on a PC
constexpr std::uint8_t uartMcrLoop = 0x10;  // enable loopback test mode

// --- LSR: line status ------------------------------------------------------------------------
constexpr std::uint8_t uartLsrDr = 0x01;    // receiver data ready
constexpr std::uint8_t uartLsrOe = 0x02;    // overrun error indicator
constexpr std::uint8_t uartLsrPe = 0x04;    // parity error indicator
constexpr std::uint8_t uartLsrFe = 0x08;    // frame error indicator
constexpr std::uint8_t uartLsrBi = 0x10;    // break interrupt indicator
constexpr std::uint8_t uartLsrThre = 0x20;  // transmit-hold-register empty
constexpr std::uint8_t uartLsrTemt = 0x40;  // transmitter empty
constexpr std::uint8_t uartLsrErrors = uartLsrOe | uartLsrPe | uartLsrFe | uartLsrBi;
constexpr std::uint8_t uartLsrIdle = uartLsrThre | uartLsrTemt;
constexpr std::uint8_t uartLsrNoDevice = 0xFF;  // what an empty bus reads, at any register

// --- MSR: modem status -----------------------------------------------------------------------
constexpr std::uint8_t uartMsrDcts = 0x01;  // delta clear to send
constexpr std::uint8_t uartMsrDdsr = 0x02;  // delta data set ready
constexpr std::uint8_t uartMsrTeri = 0x04;  // trailing edge ring indicator
constexpr std::uint8_t uartMsrDdcd = 0x08;  // delta data carrier detect
constexpr std::uint8_t uartMsrCts = 0x10;   // clear to send
constexpr std::uint8_t uartMsrDsr = 0x20;   // data set ready (the hand key: down)
constexpr std::uint8_t uartMsrRi = 0x40;    // ring indicator
constexpr std::uint8_t uartMsrDcd = 0x80;   // data carrier detect
constexpr std::uint8_t uartMsrDeltas = uartMsrDcts | uartMsrDdsr | uartMsrTeri | uartMsrDdcd;
constexpr std::uint8_t uartMsrLines = uartMsrCts | uartMsrDsr | uartMsrRi | uartMsrDcd;

// Divisor latch clock: the UART's 1.8432 MHz crystal divided by 16.
constexpr double uartBaseBaud = 115200.0;

// --- 8259 interrupt controllers ----------------------------------------------------------------
constexpr std::uint16_t picMasterCommand = 0x20;  // OCW2 written here
constexpr std::uint16_t picSlaveCommand = 0xA0;
constexpr std::uint16_t picMaskOffset = 1;     // the mask register (OCW1): command port + 1
constexpr std::uint8_t picCommandMask = 0xE0;  // OCW2's command bits; the low 3 name a line
constexpr std::uint8_t picNonSpecificEoi = 0x20;
constexpr std::uint8_t picSpecificEoi = 0x60;  // + IRQ line
constexpr std::uint8_t picSetPriority = 0xC0;  // + the line that gets the lowest priority
constexpr std::uint8_t picPriorityIrq1Lowest = picSetPriority + 1;  // IRQ 2, 3, 4 come first
constexpr std::uint8_t picPriorityIrq7Lowest = picSetPriority + 7;  // IRQ 0 first again
constexpr std::uint8_t picLineMask = 0x07;
constexpr std::uint8_t picCascadeIrq = 2;  // the slave's input on the master
constexpr int irqLinesPerController = 8;

// Interrupt vectors of the IRQ lines.
constexpr int irqMasterVectorBase = 0x08;  // IRQ 0..7  -> 0x08..0x0F
constexpr int irqSlaveVectorBase = 0x70;   // IRQ 8..15 -> 0x70..0x77

// --- the COM ports of a PC -------------------------------------------------------------------
constexpr std::uint16_t comBase[comPortCount + 1] = {0, 0x3F8, 0x2F8, 0x3E8, 0x2E8};
constexpr int comIrq[comPortCount + 1] = {0, 4, 3, 4, 3};

constexpr int irqVector(int irq) {
    return irq < irqLinesPerController ? irqMasterVectorBase + irq
                                       : irqSlaveVectorBase + irq - irqLinesPerController;
}
constexpr std::uint8_t irqMaskBit(int irq) {
    return static_cast<std::uint8_t>(1u << (irq % irqLinesPerController));
}
constexpr int irqController(int irq) {  // 0 master, 1 slave
    return irq < irqLinesPerController ? 0 : 1;
}

// --- printer ports ---------------------------------------------------------------------------
// LPT1 at 0x378 and LPT2 at 0x278: data at +0, status at +1, control at +2.
constexpr std::uint16_t lpt1Base = 0x378;
constexpr std::uint16_t lpt2Base = 0x278;
constexpr std::uint16_t lptStatusOffset = 1;
constexpr std::uint16_t lptRegisterCount = 3;
constexpr std::uint16_t lpt1Status = lpt1Base + lptStatusOffset;
constexpr std::uint16_t lpt2Status = lpt2Base + lptStatusOffset;
constexpr std::uint8_t lptStatusAck = 0x40;     // acknowledge (pin 10): the key or the dot paddle
constexpr std::uint8_t lptStatusSelect = 0x10;  // select (pin 13): the dash paddle
