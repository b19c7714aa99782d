/*
 * Wraps QCommandLineParser so that every tool declares options, parses and reports mistakes the
 * same way. parse puts the program name first, prints help itself and returns an exit code when
 * the run should end. fail writes "program: message" and returns 2. helpText replaces Qt's first
 * usage line with one built from the program name and the positional syntax that addPositional
 * collects.
 */
#include "CommandOptions.h"

#include <QTextStream>

namespace drevan::tools {

CommandOptions::CommandOptions(QString program, const QString& description) : m_program(std::move(program)) {
    m_parser.setApplicationDescription(description);
    m_parser.addHelpOption();
}

QCommandLineOption CommandOptions::add(const QString& name, const QString& help, const QString& valueName,
                                       const QString& defaultValue) {
    const QCommandLineOption option(name, help, valueName, defaultValue);
    m_parser.addOption(option);
    return option;
}

void CommandOptions::addPositional(const QString& name, const QString& help, const QString& syntax) {
    m_parser.addPositionalArgument(name, help, syntax);
    const QString shown = syntax.isEmpty() ? name : syntax;
    // Example: addPositional("FILE", …) then addPositional("OUT", …, "[OUT]") makes "FILE [OUT]".
    m_positionalSyntax += m_positionalSyntax.isEmpty() ? shown : QLatin1Char(' ') + shown;
}

std::optional<int> CommandOptions::parse(const QStringList& args) {
    // Qt's parser treats the first element as the program's name and skips it, so m_program fills
    // that place ahead of the real arguments.
    if (!m_parser.parse(QStringList(m_program) + args)) return fail(m_parser.errorText());
    if (m_parser.isSet(QStringLiteral("help"))) {
        QTextStream(stdout) << helpText();
        return 0;
    }
    return std::nullopt;
}

int CommandOptions::fail(const QString& message) const {
    QTextStream(stderr) << m_program << ": " << message << "\n";
    return 2;
}

QString CommandOptions::helpText() const {
    // Qt heads the help with the file name the process was started under; a command of
    // drevan-cli is named by its command as well.
    QString text = m_parser.helpText();
    const qsizetype firstLineEnd = text.indexOf(QLatin1Char('\n'));
    QString usage = QStringLiteral("Usage: ") + m_program + QStringLiteral(" [options]");
    if (!m_positionalSyntax.isEmpty()) usage += QLatin1Char(' ') + m_positionalSyntax;
    // If Qt's text has no line end, the help is only the usage line followed by a newline.
    return usage + (firstLineEnd >= 0 ? text.mid(firstLineEnd) : QString(QLatin1Char('\n')));
}

} // namespace drevan::tools
