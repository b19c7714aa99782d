#pragma once
// The three commands the client sends to the recorder's server. Each is one line in
// the 8-bit code page, ending in CR LF.
#include "link/ReplySink.h"

#include <QByteArray>
#include <QString>

namespace drevan::link {

// Where the command lines go: the connection's socket.
class CommandWriter {
  public:
    virtual ~CommandWriter() = default;
    virtual bool isConnected() const = 0;
    virtual void write(const QByteArray& line) = 0;
};

enum class CommandCode : int {
    Login = 102,   // "user," + password
    GetList = 103, // "getlist"
    NewMode = 112, // "newmode,%d,%d,%d"
};

// What the commands are built from: the window's state at the moment of sending.
struct CommandState {
    QString currentPwd;
    quint32 userAccess = 0;
    int selectedLine = -1; // 0-based item of the line group, -1 when none is selected
    int selectedMode = -1; // 0-based item of the mode group, -1 when none is selected
    bool devStatus = false;
    // An Ldata section has arrived since the connection opened: before that every mode
    // in the table is 0, and sending it would switch the line off.
    bool ldataReceived = false;
    int currentTz = -1;
    ModeTable modeTable{};
    int activeTelNum = 0; // 0-based active line of the forwarding-number list
};

enum class SendResult {
    Sent,
    NotConnected,
    NoPassword,
    // The password holds CR, LF, NUL or a character the code page cannot hold: it
    // would not reach the server as typed. The caller shows the missing-password notice.
    PasswordNotSendable,
    NotAllowed, // newmode: the mask lacks bit 11 or the selected line's bit
    NotReady,   // newmode: no line or mode selected, master unit off, no device data, no time band
    UnknownCommand,
};

// The line a command sends, without checking whether it may be sent.
QByteArray commandLine(CommandCode code, const CommandState& state);

// The forwarding number that is active once the list holds `count` numbers: `wanted`
// when the list has it, else the first one. The newmode command carries this index, so
// it never names a number the device did not list. 0 for an empty list.
int activeTelNumWithin(int wanted, int count);

// True when the password can be sent as typed.
bool passwordSendable(const QString& password);

// Writes the command when its conditions hold; otherwise sends nothing. Only
// PasswordNotSendable asks for a notice; every other refusal is silent.
SendResult SendCommand(int code, const CommandState& state, CommandWriter& writer);

} // namespace drevan::link
