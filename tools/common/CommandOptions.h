#pragma once
// The command-line options of the project's programs and of drevan-cli's commands: one
// parser (Qt's), one way to declare an option, one answer to --help and to a mistake.
#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QStringList>

#include <optional>

namespace drevan::tools {

class CommandOptions {
  public:
    // `program` heads the help and prefixes every message ("drevan-cli calls").
    CommandOptions(QString program, const QString& description);

    // An option taking a value when `valueName` is given, a switch otherwise.
    QCommandLineOption add(const QString& name, const QString& help, const QString& valueName = {},
                           const QString& defaultValue = {});
    void addPositional(const QString& name, const QString& help, const QString& syntax = {});

    // Parses the arguments that follow the program's or the command's name. An exit code
    // when the run ends here: 0 once --help has been printed on standard output, 2 once a
    // mistake has been said on standard error. Nothing when the options are good.
    std::optional<int> parse(const QStringList& args);

    bool isSet(const QCommandLineOption& option) const { return m_parser.isSet(option); }
    QString value(const QCommandLineOption& option) const { return m_parser.value(option); }
    QStringList positional() const { return m_parser.positionalArguments(); }

    // Says "program: message" on standard error and gives the exit code of a mistake (2).
    int fail(const QString& message) const;

    // The help as --help prints it, headed by the program's own usage line.
    QString helpText() const;

  private:
    QString m_program;
    QString m_positionalSyntax;
    QCommandLineParser m_parser;
};

} // namespace drevan::tools
