#pragma once
// Turns one reply, from the server or from the local search, into calls on a
// ReplySink. Sections are handled in rank order and, within a rank, in the order they
// stand: the same result as searching the whole reply for every keyword again after
// each section, but the keyword lines are found in one pass.
#include "link/ReplySink.h"

#include <QStringList>
#include <array>
#include <vector>

namespace drevan::link {

enum class Keyword {
    // Dispatched, highest rank first.
    Pathlist,
    Datfiles,
    Lost,
    Ldata,
    Done,
    State,
    Newcall,
    Caller,
    Access,
    Exit,
    // Looked up by the datfiles and Ldata sections.
    Wavs,
    Actmsd,
    Mode,
};
constexpr int DispatchedKeywordCount = 10;
constexpr int KeywordCount = 13;
QLatin1String keywordText(Keyword keyword);

// The text written over a keyword line that has been handled.
inline QLatin1String handledLineText() {
    return QLatin1String("--");
}

// The lines of the reply being processed. Handlers read values by position, find
// keyword lines and overwrite the ones they have handled.
class ReplyLines {
  public:
    explicit ReplyLines(QStringList lines) : m_lines(std::move(lines)) {}
    virtual ~ReplyLines() = default;

    qsizetype size() const { return m_lines.size(); }
    const QString& at(qsizetype i) const { return m_lines.at(i); }
    const QStringList& lines() const { return m_lines; }

    // Position of the first line whose whole text equals the keyword without regard
    // to case, or -1.
    virtual qsizetype find(Keyword keyword) = 0;
    // Writes "--" over a keyword line returned by find().
    virtual void overwrite(qsizetype pos) { m_lines[pos] = handledLineText(); }
    // The `count` lines from `first` on, for a section that hands them over. They are
    // copied unless it is certain that no later part of the reply reads them again:
    // then they are moved out, which spares a million record lines a second reference.
    // `own` is a keyword line before the block that only the calling section reads.
    virtual QStringList take(qsizetype first, qsizetype count, qsizetype own = -1) {
        Q_UNUSED(own);
        return count <= 0 ? QStringList() : m_lines.mid(first, count);
    }
    // The same block of lines dealt out in turn: the first, third, ... line appended to
    // `even`, the second, fourth, ... to `odd`.
    virtual void takeAlternately(qsizetype first, qsizetype count, QStringList& even, QStringList& odd,
                                 qsizetype own = -1) {
        Q_UNUSED(own);
        for (qsizetype i = 0; i < count; ++i)
            (i % 2 == 0 ? even : odd).append(m_lines.at(first + i));
    }

  protected:
    QStringList m_lines;
};

// Finds keyword lines through an index made in one pass over the reply.
class IndexedReplyLines final : public ReplyLines {
  public:
    explicit IndexedReplyLines(QStringList lines);
    qsizetype find(Keyword keyword) override;
    QStringList take(qsizetype first, qsizetype count, qsizetype own = -1) override;
    void takeAlternately(qsizetype first, qsizetype count, QStringList& even, QStringList& odd,
                         qsizetype own = -1) override;

  private:
    // Whether no later part of the reply reads the block again (see take).
    bool mayMove(qsizetype first, qsizetype count, qsizetype own) const;

    std::array<std::vector<qsizetype>, KeywordCount> m_positions;
    std::array<size_t, KeywordCount> m_next{};
};

bool isKeywordLine(QStringView line, Keyword keyword);

class ReplyProcessor {
  public:
    explicit ReplyProcessor(ReplySink& sink) : m_sink(sink) {}

    // Processes one reply. A section whose values do not check stops the reply with an
    // AppError of kind Reply; the sections handled before it keep their effects, and
    // the processor is ready for the next reply.
    void process(QStringList reply);

    // True while a reply is processed (the window's Dataprocessing).
    bool isProcessing() const { return m_processing; }

    // Handles the section whose keyword line stands at `pos`. process() is built on
    // it; it is public so that the dispatch order can be checked on its own.
    void handleSection(ReplyLines& reply, Keyword keyword, qsizetype pos);

  private:
    void datfiles(ReplyLines& reply, qsizetype k);
    void pathlist(ReplyLines& reply, qsizetype k);
    void lost(ReplyLines& reply, qsizetype k);
    void ldata(ReplyLines& reply, qsizetype k);
    void state(ReplyLines& reply, qsizetype k);
    void newcall(ReplyLines& reply, qsizetype k);
    void caller(ReplyLines& reply, qsizetype k);
    void access(ReplyLines& reply, qsizetype k);
    void exitSection(ReplyLines& reply, qsizetype k);
    void commonTail(PathSection section, quint32 mask);

    ReplySink& m_sink;
    bool m_processing = false;
};

// Composes the call-list row of a newcall record line. `recordPathM`/`recordPathS` are
// the server's recordings folders. Throws AppError (kind Reply) for a record with
// fewer than seven fields, an unreadable date or a port that is not an integer.
NewCallRow composeNewCallRow(const QString& recordLine, const QString& recordPathM,
                             const QString& recordPathS);

} // namespace drevan::link
