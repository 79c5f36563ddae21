/*
 * Translates the Access SQL that the windows hold into SQLite SQL, and derives the statements used
 * to read by row ids and to share prepared statements. The text is split into tokens by lex, and
 * flattenJoins uses JoinFlattener to rewrite each parenthesised INNER JOIN chain in a FROM clause
 * as a flat one. render then writes the tokens back, turning IIf into CASE, stand-alone True/Yes
 * and False/No into 1 and 0, and & into ||. translateAccessSql keeps its results in one cache for
 * all threads, guarded by a mutex, and keySetQueries sends both of its statements through it.
 */
#include "storage/Sql.h"

#include <QHash>
#include <QMutex>
#include <QStringList>
#include <QVector>

namespace storage {

namespace {

// Space tokens keep the runs of blanks, so that joining the token texts gives back the statement
// with its spacing.
enum class Tok { Space, Word, Number, Text, Bracket, Punct };

// One lexed piece; text is the exact slice of the source, except for Text, which holds the literal
// already re-quoted.
struct Token
{
    Tok kind;
    QString text;
};

bool isWordStart(QChar c)
{
    return c.isLetter() || c == u'_';
}

// Each character goes into one token, so an unclosed quote or bracket runs to the end of the text
// and is not an error. Example: "a<>1" gives Word "a", Punct "<>" and Number "1".
QVector<Token> lex(const QString& sql)
{
    QVector<Token> out;
    const int n = sql.size();
    int i = 0;
    while (i < n) {
        const QChar c = sql[i];
        const int start = i;
        if (c.isSpace()) {
            while (i < n && sql[i].isSpace())
                ++i;
            out.push_back({Tok::Space, sql.mid(start, i - start)});
        } else if (c == u'\'' || c == u'"') {
            // Access takes both quote characters for text; SQLite reads "..." as a name, so the text is
            // re-quoted with single quotes.
            QString value;
            ++i;
            while (i < n) {
                if (sql[i] == c) {
                    // A doubled quote character inside the text stands for one, so 'it''s' gives
                    // the value it's.
                    if (i + 1 < n && sql[i + 1] == c) {
                        value += c;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                value += sql[i++];
            }
            out.push_back({Tok::Text, quoteText(value)});
        } else if (c == u'[') {
            // Bracketed names are kept whole, brackets included, and pass through unchanged
            // because SQLite also reads [name].
            while (i < n && sql[i] != u']')
                ++i;
            if (i < n) ++i;
            out.push_back({Tok::Bracket, sql.mid(start, i - start)});
        } else if (isWordStart(c)) {
            while (i < n && isWordChar(sql[i]))
                ++i;
            out.push_back({Tok::Word, sql.mid(start, i - start)});
        } else if (c.isDigit()) {
            // Letters and dots continue a number, so 1.5 and 1e3 each stay one Number token.
            while (i < n && (sql[i].isLetterOrNumber() || sql[i] == u'.'))
                ++i;
            out.push_back({Tok::Number, sql.mid(start, i - start)});
        } else {
            // Any other character is a one-character Punct, except the listed two-character
            // operators, so "<=" is never split into "<" and "=".
            int len = 1;
            if (i + 1 < n) {
                const QString two = sql.mid(i, 2);
                if (two == u"<>" || two == u"<=" || two == u">=" || two == u"||" || two == u"!=") len = 2;
            }
            i += len;
            out.push_back({Tok::Punct, sql.mid(start, len)});
        }
    }
    return out;
}

// Keywords match without regard to case, as SQL reads them.
bool isWord(const Token& t, const char* word)
{
    return t.kind == Tok::Word && t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}
bool isPunct(const Token& t, const char* p)
{
    return t.kind == Tok::Punct && t.text == QLatin1String(p);
}

// ---- FROM clauses with parenthesised INNER JOINs ----
//
// Access nests joins in parentheses. SQLite accepts that, but runs the parenthesised part as a sub-select and then
// names the result columns "Table.Column" or "ID:1", which breaks reading fields by name. For inner joins the
// nesting changes nothing, so the tables are listed flat and all ON conditions go to the last join.

class JoinFlattener
{
public:
    // Only the indexes of non-space tokens are kept, so parsing skips blanks while the ranges
    // copied to the output keep the spacing inside a table name or a condition.
    JoinFlattener(const QVector<Token>& toks, int begin, int end) : m_t(toks)
    {
        for (int i = begin; i < end; ++i)
            if (toks[i].kind != Tok::Space) m_idx.push_back(i);
    }

    // Succeeds only when the whole clause parses as a join tree of at least two tables. Example:
    // "(A INNER JOIN B ON A.x=B.x) INNER JOIN C ON B.y=C.y" becomes " A INNER JOIN B INNER JOIN C
    // ON (A.x=B.x) AND (B.y=C.y) ".
    bool run(QVector<Token>* out)
    {
        m_p = 0;
        // A clause with tokens left over, such as a LEFT JOIN, fails here, and flattenJoins then
        // keeps it as written.
        if (!parseJoin() || m_p != m_idx.size() || m_tables.size() < 2) return false;
        out->push_back({Tok::Space, QStringLiteral(" ")});
        for (int k = 0; k < m_tables.size(); ++k) {
            if (k > 0) out->push_back({Tok::Space, QStringLiteral(" INNER JOIN ")});
            appendRange(out, m_tables[k]);
        }
        for (int k = 0; k < m_conds.size(); ++k) {
            out->push_back({Tok::Space, k == 0 ? QStringLiteral(" ON ") : QStringLiteral(" AND ")});
            out->push_back({Tok::Punct, QStringLiteral("(")});
            appendRange(out, m_conds[k]);
            out->push_back({Tok::Punct, QStringLiteral(")")});
        }
        out->push_back({Tok::Space, QStringLiteral(" ")});
        return true;
    }

private:
    using Range = QPair<int, int>; // indexes into m_t, end exclusive

    const Token& tok(int p) const { return m_t[m_idx[p]]; }
    bool at(const char* word) const { return m_p < m_idx.size() && isWord(tok(m_p), word); }
    bool atPunct(const char* p) const { return m_p < m_idx.size() && isPunct(tok(m_p), p); }

    void appendRange(QVector<Token>* out, Range r) const
    {
        for (int i = r.first; i < r.second; ++i)
            out->push_back(m_t[i]);
    }

    // Reads a term followed by any number of "[INNER] JOIN term ON condition". Each condition runs
    // up to an unmatched ")" or a join keyword at its own depth, and is stored as a range of the
    // original tokens.
    bool parseJoin()
    {
        if (!parseTerm()) return false;
        while (m_p < m_idx.size()) {
            if (at("INNER") && m_p + 1 < m_idx.size() && isWord(tok(m_p + 1), "JOIN"))
                m_p += 2;
            else if (at("JOIN"))
                m_p += 1;
            else
                return true; // ")" or end: the caller decides
            // A join without ON cannot be moved into the shared ON list, so the whole clause is
            // rejected.
            if (!parseTerm() || !at("ON")) return false;
            ++m_p;
            const int first = m_p;
            int depth = 0;
            while (m_p < m_idx.size()) {
                const Token& t = tok(m_p);
                if (isPunct(t, "("))
                    ++depth;
                else if (isPunct(t, ")")) {
                    // An unmatched ")" closes the parenthesised term around this join, so the
                    // condition ends before it.
                    if (depth == 0) break;
                    --depth;
                } else if (depth == 0 && (isWord(t, "INNER") || isWord(t, "JOIN") || isWord(t, "LEFT") ||
                                          isWord(t, "RIGHT") || isWord(t, "OUTER") || isWord(t, "CROSS")))
                    break;
                ++m_p;
            }
            if (m_p == first) return false;
            m_conds.push_back({m_idx[first], m_idx[m_p - 1] + 1});
        }
        return true;
    }

    // A term is either a parenthesised join, read recursively, or a table reference. The reference
    // is the run of tokens up to a join keyword, ON or any punctuation other than ".", so
    // "[Question] AS q" stays one term.
    bool parseTerm()
    {
        if (m_p >= m_idx.size()) return false;
        if (atPunct("(")) {
            ++m_p;
            if (!parseJoin() || !atPunct(")")) return false;
            ++m_p;
            return true;
        }
        const int first = m_p;
        while (m_p < m_idx.size()) {
            const Token& t = tok(m_p);
            if (isWord(t, "INNER") || isWord(t, "JOIN") || isWord(t, "ON") || isWord(t, "LEFT") || isWord(t, "RIGHT") ||
                isWord(t, "OUTER") || isWord(t, "CROSS"))
                break;
            // The "." is allowed so that a qualified name stays one term, while a comma or ")"
            // ends it.
            if (t.kind == Tok::Punct && t.text != u".") break;
            ++m_p;
        }
        if (m_p == first) return false;
        m_tables.push_back({m_idx[first], m_idx[m_p - 1] + 1});
        return true;
    }

    const QVector<Token>& m_t;
    QVector<int> m_idx;
    int m_p = 0;
    QVector<Range> m_tables;
    QVector<Range> m_conds;
};

bool endsFromClause(const Token& t)
{
    return isWord(t, "WHERE") || isWord(t, "GROUP") || isWord(t, "HAVING") || isWord(t, "ORDER") ||
           isWord(t, "UNION") || isWord(t, "LIMIT") || isPunct(t, ";");
}

// Copies the tokens, and after each FROM scans its clause up to an ending keyword or an unmatched
// ")" at depth 0. Only clauses that have both parentheses and JOIN, and no SELECT, go to
// JoinFlattener.
QVector<Token> flattenJoins(const QVector<Token>& toks)
{
    QVector<Token> out;
    int i = 0;
    while (i < toks.size()) {
        out.push_back(toks[i]);
        if (!isWord(toks[i], "FROM")) {
            ++i;
            continue;
        }
        const int begin = i + 1;
        int end = begin, depth = 0;
        bool parens = false, joins = false, subSelect = false;
        for (; end < toks.size() && !subSelect; ++end) {
            const Token& t = toks[end];
            if (isPunct(t, "(")) {
                ++depth;
                parens = true;
            } else if (isPunct(t, ")")) {
                // An unmatched ")" ends a FROM clause that sits inside a sub-select.
                if (depth == 0) break;
                --depth;
            } else if (depth == 0 && endsFromClause(t))
                break;
            else if (isWord(t, "JOIN"))
                joins = true;
            else if (isWord(t, "SELECT"))
                subSelect = true; // a sub-select in FROM: leave the clause as it is
        }
        QVector<Token> flat;
        if (!subSelect && parens && joins && JoinFlattener(toks, begin, end).run(&flat)) {
            out += flat;
            i = end;
            // the flattened clause ends with a blank; drop one that followed in the text
            if (i < toks.size() && toks[i].kind == Tok::Space) ++i;
        } else {
            // The loop resumes just after FROM, so the FROM clauses of sub-selects inside this one
            // are reached later by the same loop.
            i = begin;
        }
    }
    return out;
}

// ---- literals, IIf and & ----

QString render(const QVector<Token>& t, int begin, int end);

int skipSpace(const QVector<Token>& t, int i, int end)
{
    while (i < end && t[i].kind == Tok::Space)
        ++i;
    return i;
}

// Renders IIf(a, b, c) starting at the word IIf; returns the index after the closing parenthesis, or -1.
int renderIIf(const QVector<Token>& t, int i, int end, QString* out)
{
    int open = skipSpace(t, i + 1, end);
    if (open >= end || !isPunct(t[open], "(")) return -1;
    // Arguments are split only at commas at depth 0, so commas inside nested calls do not count.
    // Any count other than three returns -1, and render then writes IIf as a plain word. Example:
    // IIf(x=1, 'a', 'b') becomes (CASE WHEN x=1 THEN 'a' ELSE 'b' END).
    QVector<int> commas;
    int depth = 0, close = -1;
    for (int k = open + 1; k < end; ++k) {
        if (isPunct(t[k], "("))
            ++depth;
        else if (isPunct(t[k], ")")) {
            if (depth == 0) {
                close = k;
                break;
            }
            --depth;
        } else if (depth == 0 && isPunct(t[k], ","))
            commas.push_back(k);
    }
    // Each argument is rendered by render again, so an IIf or a literal nested inside is
    // translated as well.
    if (close < 0 || commas.size() != 2) return -1;
    *out += QStringLiteral("(CASE WHEN ") + render(t, open + 1, commas[0]).trimmed() + QStringLiteral(" THEN ") +
            render(t, commas[0] + 1, commas[1]).trimmed() + QStringLiteral(" ELSE ") +
            render(t, commas[1] + 1, close).trimmed() + QStringLiteral(" END)");
    return close + 1;
}

// Writes the tokens in [begin, end) back as text, translating IIf, the boolean words and & on the
// way. Every other token is written unchanged.
QString render(const QVector<Token>& t, int begin, int end)
{
    QString out;
    for (int i = begin; i < end; ++i) {
        const Token& tok = t[i];
        if (tok.kind == Tok::Word) {
            if (isWord(tok, "IIf")) {
                const int next = renderIIf(t, i, end, &out);
                if (next > 0) {
                    // next is the index after the closing parenthesis, and the loop's ++i adds
                    // one, hence next - 1.
                    i = next - 1;
                    continue;
                }
            }
            // A literal only when it stands alone, not as a part of a qualified name such as Table.Yes.
            const bool qualified = (i > begin && isPunct(t[i - 1], ".")) || (i + 1 < end && isPunct(t[i + 1], "."));
            // Example: Table.Yes is written unchanged, while a stand-alone Yes becomes 1.
            if (!qualified && (isWord(tok, "True") || isWord(tok, "Yes"))) {
                out += u'1';
                continue;
            }
            if (!qualified && (isWord(tok, "False") || isWord(tok, "No"))) {
                out += u'0';
                continue;
            }
        } else if (isPunct(tok, "&")) {
            // & joins text in Access, and || is SQLite's operator for the same thing.
            out += QStringLiteral("||");
            continue;
        }
        out += tok.text;
    }
    return out;
}

} // namespace

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

QString translateAccessSql(const QString& accessSql)
{
    // The windows run the same few statements again and again (a click re-queries what the last one did), so the
    // translations are kept; the text decides the translation alone. One cache for every thread rather than one per
    // thread: a thread's own objects are gone when exit() runs its handlers, and the program stores its position in
    // one of them.
    static QMutex lock;
    // The cache is keyed by the untranslated text.
    static QHash<QString, QString> translated;
    {
        const QMutexLocker locked(&lock);
        // Only the lookup and the insert hold the lock. Two threads may therefore translate the
        // same text at once, and the later insert stores the same value again.
        if (const auto it = translated.constFind(accessSql); it != translated.cend()) return it.value();
    }
    const QVector<Token> toks = flattenJoins(lex(accessSql));
    QString sql = render(toks, 0, toks.size());
    const QMutexLocker locked(&lock);
    // At 512 entries the whole cache is dropped, so its size stays bounded without keeping any
    // order of use.
    if (translated.size() >= 512) translated.clear();
    translated.insert(accessSql, sql);
    return sql;
}

// Scans the text once and copies quoted text and [names] unchanged. before tracks the last
// character outside them that is not a space. Example: "WHERE ID = 42 AND N <= 5" gives "WHERE ID
// = ? AND N <= 5" with values {42}, because the 5 follows "<=".
QString parameterizeComparedNumbers(const QString& sql, QVector<qint64>* values)
{
    // Longer numbers stay as they are: they might not fit.
    constexpr int kLongest = 18;
    QString out;
    out.reserve(sql.size());
    const int n = int(sql.size());
    int i = 0;
    // The last character before i that is not a space, outside quotes.
    QChar before;
    while (i < n) {
        const QChar c = sql[i];
        // Quoted text and names are copied as they are, a doubled quote character included.
        // Brackets have no doubling, so the first "]" closes the name.
        if (c == u'\'' || c == u'"' || c == u'[') {
            const QChar close = c == u'[' ? QChar(u']') : c;
            int end = i + 1;
            while (end < n) {
                if (sql[end] == close) {
                    if (close != u']' && end + 1 < n && sql[end + 1] == close) {
                        end += 2;
                        continue;
                    }
                    ++end;
                    break;
                }
                ++end;
            }
            out += QStringView(sql).mid(i, end - i);
            // before becomes the closing character, so a number that follows a quoted part is
            // never taken.
            before = close;
            i = end;
            continue;
        }
        // The digits must follow "=" with only spaces between them, and must not be the tail of a
        // name such as x1.
        if (c.isDigit() && before == u'=' && (i == 0 || !isWordChar(sql[i - 1]))) {
            int end = i;
            while (end < n && sql[end].isDigit())
                ++end;
            // A number followed by a letter, digit, '_' or '.', such as 3.5 or 7e2, stays in the
            // text.
            const bool whole = end == n || !(isWordChar(sql[end]) || sql[end] == u'.');
            // "<=", ">=" and "!=" end in "=" as well; only a comparison for equality is taken.
            int op = i - 1;
            while (op >= 0 && sql[op].isSpace())
                --op;
            const bool equality = op >= 0 && sql[op] == u'=' &&
                                  (op == 0 || (sql[op - 1] != u'<' && sql[op - 1] != u'>' && sql[op - 1] != u'!' &&
                                               sql[op - 1] != u'='));
            if (whole && equality && end - i <= kLongest) {
                values->push_back(QStringView(sql).mid(i, end - i).toLongLong());
                out += u'?';
                // Setting before to '?' keeps any later digits from being read as another compared
                // number.
                before = u'?';
                i = end;
                continue;
            }
        }
        out += c;
        if (!c.isSpace()) before = c;
        ++i;
    }
    return out;
}

// Example: "SELECT a, b FROM T WHERE c=1 ORDER BY a" with tables {"T"} gives keys "SELECT
// [T].rowid FROM T WHERE c=1 ORDER BY a" and row "SELECT a, b FROM T WHERE [T].rowid IS ?". The
// row statement keeps the FROM clause but replaces its WHERE and ORDER BY with the id conditions.
bool keySetQueries(const QString& accessSql, const QStringList& tables, QString* keys, QString* row)
{
    const QVector<Token> t = lex(accessSql);
    const int n = int(t.size());
    const auto text = [&t](int begin, int end) {
        QString out;
        for (int i = begin; i < end; ++i)
            out += t[i].text;
        return out;
    };
    int i = skipSpace(t, 0, n);
    if (i == n || !isWord(t[i], "SELECT")) return false;
    const int list = i + 1;
    const int first = skipSpace(t, list, n);
    if (first == n || isWord(t[first], "DISTINCT") || isWord(t[first], "DISTINCTROW") || isWord(t[first], "TOP"))
        return false;
    // The FROM of the outer SELECT, the end of its clause, and what follows.
    int from = -1, fromEnd = n, depth = 0;
    // Finds the outer FROM at depth 0 and, after it, the first keyword that ends its clause,
    // rejecting statements whose shape keySetQueries cannot split.
    for (i = list; i < n; ++i) {
        if (isPunct(t[i], "("))
            ++depth;
        else if (isPunct(t[i], ")"))
            --depth;
        else if (isWord(t[i], "SELECT") && from >= 0 && fromEnd == n)
            return false; // a sub-select in FROM
        else if (depth == 0 && isWord(t[i], "FROM") && from < 0)
            from = i;
        else if (depth == 0 && from >= 0) {
            if (isWord(t[i], "GROUP") || isWord(t[i], "HAVING") || isWord(t[i], "UNION") || isWord(t[i], "INTERSECT") ||
                isWord(t[i], "EXCEPT") || isWord(t[i], "WINDOW"))
                return false;
            if (fromEnd == n && endsFromClause(t[i])) fromEnd = i;
            // A lone trailing ";" is accepted; anything after it is a second statement.
            if (isPunct(t[i], ";") && skipSpace(t, i + 1, n) != n) return false; // a second statement
        }
    }
    if (from < 0 || tables.isEmpty()) return false;
    QStringList ids, conditions;
    for (const QString& table : tables) {
        // A name that is empty or holds "]" cannot be written in brackets.
        if (table.isEmpty() || table.contains(u']')) return false;
        ids << u'[' + table + QStringLiteral("].rowid");
        // IS rather than = so that a bound NULL also matches a NULL rowid.
        conditions << u'[' + table + QStringLiteral("].rowid IS ?");
    }
    *keys = translateAccessSql(QStringLiteral("SELECT ") + ids.join(QStringLiteral(", ")) + QStringLiteral(" FROM") +
                               text(from + 1, n));
    *row = translateAccessSql(QStringLiteral("SELECT") + text(list, from) + QStringLiteral("FROM ") +
                              text(from + 1, fromEnd).trimmed() + QStringLiteral(" WHERE ") +
                              conditions.join(QStringLiteral(" AND ")));
    return true;
}

// Example: it's becomes 'it''s'.
QString quoteText(const QString& value)
{
    QString v = value;
    v.replace(u'\'', QStringLiteral("''"));
    return u'\'' + v + u'\'';
}

} // namespace storage
