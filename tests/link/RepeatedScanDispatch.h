#pragma once
// The documented dispatch, literally: after every section search the whole reply again
// for every keyword, take the highest rank found, at most one pass per line. The one-pass
// processor must do exactly what this does; the tests and the fuzzer compare the two.
#include "link/ReplyProcessor.h"

namespace drevan::link::test {

class ScanningReplyLines final : public ReplyLines {
  public:
    using ReplyLines::ReplyLines;
    qsizetype find(Keyword keyword) override {
        for (qsizetype i = 0; i < m_lines.size(); ++i)
            if (m_lines[i].compare(keywordText(keyword), Qt::CaseInsensitive) == 0) return i;
        return -1;
    }
};

// Throws what the section handlers throw.
inline void dispatchByRepeatedScans(ReplyProcessor& processor, const QStringList& reply) {
    ScanningReplyLines lines(reply);
    for (qsizetype pass = 0; pass < reply.size(); ++pass) {
        int best = -1;
        qsizetype pos = -1;
        for (int kw = 0; kw < DispatchedKeywordCount && best < 0; ++kw) {
            pos = lines.find(Keyword(kw));
            if (pos >= 0) best = kw;
        }
        if (best < 0) break;
        processor.handleSection(lines, Keyword(best), pos);
    }
}

} // namespace drevan::link::test
