/*
 * Builds the client's three command lines and decides whether each may be sent. SendCommand checks
 * the connection and then the conditions of the given code; only when they hold does it ask
 * commandLine for the text and write it. commandLine turns the text into the 8-bit code page and
 * adds CR LF. It checks nothing about sending, but reads the mode table only inside its bounds and
 * uses mode 0 outside them.
 */
#include "link/Commands.h"

#include "credentials/StoredPassword.h"
#include "platform/Codec.h"

namespace drevan::link {

bool passwordSendable(const QString& password) {
    return credentials::passwordSendable(password);
}

// Example: wanted 3 with count 2 gives 0, and wanted -1 gives 0 as well.
int activeTelNumWithin(int wanted, int count) {
    return wanted >= 0 && wanted < count ? wanted : 0;
}

QByteArray commandLine(CommandCode code, const CommandState& state) {
    QString text;
    switch (code) {
    case CommandCode::Login:
        text = QLatin1String("user,") + state.currentPwd;
        break;
    case CommandCode::GetList:
        text = QStringLiteral("getlist");
        break;
    case CommandCode::NewMode: {
        const bool inTable =
            state.currentTz >= 0 && state.currentTz < 5 && state.selectedLine >= 0 && state.selectedLine < 4;
        const int mode = inTable ? state.modeTable[size_t(state.currentTz)][size_t(state.selectedLine)] : 0;
        text = QStringLiteral("newmode,%1,%2,%3").arg(state.selectedLine).arg(mode).arg(state.activeTelNum);
        break;
    }
    }
    return codec::toAnsi(text) + "\r\n";
}

SendResult SendCommand(int code, const CommandState& state, CommandWriter& writer) {
    if (!writer.isConnected()) return SendResult::NotConnected;
    switch (CommandCode(code)) {
    case CommandCode::Login:
        if (state.currentPwd.isEmpty()) return SendResult::NoPassword;
        if (!passwordSendable(state.currentPwd)) return SendResult::PasswordNotSendable;
        break;
    case CommandCode::GetList:
        break;
    case CommandCode::NewMode: {
        if (state.selectedLine < 0 || state.selectedMode < 0 || !state.devStatus) return SendResult::NotReady;
        // Only the master unit's lines 1-4 have modes; the table has no entry for the
        // others or for an unknown time band.
        if (state.selectedLine >= 4 || state.currentTz < 0 || state.currentTz >= 5 || !state.ldataReceived)
            return SendResult::NotReady;
        constexpr quint32 modeChangeBit = 1u << 11;
        if (!(state.userAccess & modeChangeBit) || !(state.userAccess & (1u << state.selectedLine)))
            return SendResult::NotAllowed;
        break;
    }
    default:
        return SendResult::UnknownCommand;
    }
    writer.write(commandLine(CommandCode(code), state));
    return SendResult::Sent;
}

} // namespace drevan::link
