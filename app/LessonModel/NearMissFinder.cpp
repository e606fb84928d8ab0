/*
 * Splits the heard text and each variant into words, normalised as the matcher normalises, and
 * lines them up with a word-level edit distance. VariantWords caches each distinct variant word
 * together with its letter-distance cost against every heard word. Alignment fills a cost table
 * from those costs and traces the cheapest path back into AlignedWord marks. closestVariant keeps
 * the variant with the lowest distance; findNearMiss offers it only when the matcher rejected the
 * text and the distance is within kNearMissDistance. VariantWords holds a reference to the heard
 * words, so they must outlive it.
 */
#include "NearMissFinder.h"

#include "LessonOperations.h"

#include <algorithm>
#include <cstddef>
#include <unicode/utf8.h>
#include <unordered_map>

namespace orvalo {
namespace {

// A word as written and as the matching compares it, in code points.
struct Word {
    // Points into the text that was split, so that text must outlive the Word.
    std::string_view written;
    std::u32string compared;
};

std::u32string codePointsOf(std::string_view text) {
    std::u32string codePoints;
    // Reserving the byte count gives an upper bound, since each code point takes at least one
    // byte.
    codePoints.reserve(text.size());
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    for (int32_t offset = 0; offset < length;) {
        UChar32 codePoint = 0;
        U8_NEXT(bytes, offset, length, codePoint);
        codePoints.push_back(static_cast<char32_t>(codePoint));
    }
    return codePoints;
}

// Normalisation keeps spaces and tabs as they are, so they part the words.
std::vector<std::string_view> piecesOf(std::string_view text) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    while (start < text.size()) {
        // find_first_of returns npos at the end and min turns it into the text's length, so the
        // last piece is kept; runs of spaces give empty pieces, which are skipped.
        const std::size_t end = std::min(text.find_first_of(" \t", start), text.size());
        if (end > start)
            pieces.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
}

// A piece made only of removed characters (a lone "-" or "?") is no word.
std::vector<Word> wordsOf(std::string_view text) {
    std::vector<Word> words;
    for (const std::string_view piece : piecesOf(text)) {
        // Each piece is normalised on its own, so "Hola," is compared as "hola" while its written
        // form keeps the comma for display.
        std::u32string compared = codePointsOf(LessonOperations::normalizeText(piece));
        if (!compared.empty())
            words.push_back({piece, std::move(compared)});
    }
    return words;
}

std::size_t letterEditDistance(const std::u32string& first, const std::u32string& second) {
    // Levenshtein distance kept in a single row: row[j] still holds the previous row until
    // overwritten, and diagonal saves the old value of the cell up and to the left.
    std::vector<std::size_t> row(second.size() + 1);
    for (std::size_t j = 0; j < row.size(); ++j)
        row[j] = j;
    for (std::size_t i = 1; i <= first.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= second.size(); ++j) {
            const std::size_t above = row[j];
            row[j] = std::min(
                {above + 1, row[j - 1] + 1, diagonal + (first[i - 1] == second[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row.back();
}

double scaledDistance(const std::u32string& first, const std::u32string& second) {
    const std::size_t longer = std::max(first.size(), second.size());
    // Two empty words count as the same, not as infinitely far apart; "boy" against "voy" gives 1
    // edit over 3 code points, so 1/3.
    return longer == 0 ? 0.0
                       : static_cast<double>(letterEditDistance(first, second)) /
                             static_cast<double>(longer);
}

// The variants of a question share most of their words: each distinct word is
// normalised and compared with every heard word once per search.
class VariantWords {
public:
    explicit VariantWords(const std::vector<Word>& heard) : _heard(heard) {}

    // The variant's words as indices into this table.
    std::vector<std::size_t> of(std::string_view variant) {
        std::vector<std::size_t> indices;
        for (const std::string_view piece : piecesOf(variant)) {
            // A piece seen before, in this variant or an earlier one, reuses its index, so its
            // costs are computed once per search.
            const auto known = _indexOfPiece.find(piece);
            const std::size_t index = known != _indexOfPiece.end() ? known->second : add(piece);
            // Pieces that normalise to nothing are cached as kNoWord and left out of the variant.
            if (index != kNoWord)
                indices.push_back(index);
        }
        return indices;
    }

    // What hearing `heard[heardIndex]` for the word costs: 0 when it is the same.
    double cost(std::size_t word, std::size_t heardIndex) const {
        // Row-major table with one row per distinct variant word and one column per heard word.
        return _costs[word * _heard.size() + heardIndex];
    }
    bool same(std::size_t word, std::size_t otherWord) const {
        return _words[word].compared == _words[otherWord].compared;
    }
    std::string_view written(std::size_t word) const { return _words[word].written; }

private:
    static constexpr std::size_t kNoWord = static_cast<std::size_t>(-1);

    std::size_t add(std::string_view piece) {
        std::u32string compared = codePointsOf(LessonOperations::normalizeText(piece));
        std::size_t index = kNoWord;
        if (!compared.empty()) {
            index = _words.size();
            // Appending a full row of costs keeps _costs aligned with the index just given to the
            // word.
            for (const Word& heardWord : _heard)
                _costs.push_back(scaledDistance(compared, heardWord.compared));
            _words.push_back({piece, std::move(compared)});
        }
        // Keyed by the written piece, which points into the variant's text, so that text must stay
        // alive while the table is in use.
        _indexOfPiece.emplace(piece, index);
        return index;
    }

    const std::vector<Word>& _heard;
    std::unordered_map<std::string_view, std::size_t> _indexOfPiece;
    std::vector<Word> _words;
    std::vector<double> _costs;
};

enum class Step { Diagonal, Missing, Extra, Swap };

// A word-level edit distance whose heard words before the first and after the
// last variant word are free; cells are (variant words used, heard words used).
class Alignment {
public:
    // Row 0 keeps cost 0 in every column, so the variant may start after any number of heard words
    // at no cost. rows() only reads _expected, which is initialised before _cost and _step.
    Alignment(const std::vector<std::size_t>& expected, std::size_t heardCount,
              const VariantWords& words)
        : _expected(expected), _columns(heardCount + 1), _cost(rows() * _columns, 0.0),
          _step(rows() * _columns, Step::Extra) {
        for (std::size_t i = 1; i < rows(); ++i) {
            // Column 0 uses no heard word, so every variant word so far counts as missing.
            _cost[at(i, 0)] = static_cast<double>(i);
            _step[at(i, 0)] = Step::Missing;
            for (std::size_t j = 1; j < _columns; ++j)
                fill(i, j, words);
        }
        // Of equally cheap ends the later one, so that a heard word lines up
        // with the variant's rather than being passed over.
        for (std::size_t j = 1; j < _columns; ++j) {
            // Every column of the last row is tried, so heard words after _end cost nothing:
            // last-row costs 2, 1, 1 in columns 1 to 3 give _end 3.
            if (_cost[at(last(), j)] <= _cost[at(last(), _end)])
                _end = j;
        }
    }

    // Never above 1: leaving every variant word out costs as many.
    double distance() const {
        // Divides by the variant's word count, so one missing word out of three gives 1/3.
        return _cost[at(last(), _end)] / static_cast<double>(_expected.size());
    }

    std::vector<AlignedWord> words(const std::vector<Word>& heard,
                                   const VariantWords& words) const {
        std::vector<AlignedWord> aligned;
        const auto expectedAt = [&](std::size_t i) {
            return std::string(words.written(_expected[i - 1]));
        };
        const auto heardAt = [&](std::size_t j) { return std::string(heard[j - 1].written); };
        std::size_t i = last();
        std::size_t j = _end;
        // Row 0 is the free start: its steps are never read.
        while (i > 0) {
            // Traces from the chosen end back to row 0; reaching row 0 stops the trace, so heard
            // words before the variant are never listed.
            switch (_step[at(i, j)]) {
            case Step::Diagonal: {
                // A diagonal step also covers a misheard word; only a cost of 0 means the two
                // words are identical after normalisation.
                const bool same = words.cost(_expected[i - 1], j - 1) == 0.0;
                aligned.push_back(
                    {same ? WordMark::Same : WordMark::Different, expectedAt(i), heardAt(j)});
                --i;
                --j;
                break;
            }
            case Step::Missing:
                aligned.push_back({WordMark::Missing, expectedAt(i), {}});
                --i;
                break;
            case Step::Extra:
                aligned.push_back({WordMark::Extra, {}, heardAt(j)});
                --j;
                break;
            case Step::Swap:
                // Pushed later word first, because the whole list is reversed at the end.
                aligned.push_back({WordMark::Different, expectedAt(i), heardAt(j)});
                aligned.push_back({WordMark::Different, expectedAt(i - 1), heardAt(j - 1)});
                i -= 2;
                j -= 2;
                break;
            }
        }
        // Steps were collected from the end backwards.
        std::reverse(aligned.begin(), aligned.end());
        return aligned;
    }

private:
    std::size_t rows() const { return _expected.size() + 1; }
    std::size_t last() const { return _expected.size(); }
    std::size_t at(std::size_t i, std::size_t j) const { return i * _columns + j; }

    void fill(std::size_t i, std::size_t j, const VariantWords& words) {
        const std::size_t word = _expected[i - 1];
        // Diagonal is tried first, and an alternative replaces it only when strictly cheaper, so
        // ties keep the word-for-word pairing.
        double best = _cost[at(i - 1, j - 1)] + words.cost(word, j - 1);
        Step chosen = Step::Diagonal;
        const auto consider = [&](std::size_t from, Step step) {
            if (_cost[from] + 1.0 < best) {
                best = _cost[from] + 1.0;
                chosen = step;
            }
        };
        consider(at(i - 1, j), Step::Missing);
        consider(at(i, j - 1), Step::Extra);
        // A swap needs both words heard exactly but crossed over, and the two words must differ:
        // "el gato" heard as "gato el" costs 1 instead of two substitutions.
        if (i >= 2 && j >= 2) {
            const std::size_t previousWord = _expected[i - 2];
            if (words.cost(word, j - 2) == 0.0 && words.cost(previousWord, j - 1) == 0.0 &&
                !words.same(word, previousWord))
                consider(at(i - 2, j - 2), Step::Swap);
        }
        _cost[at(i, j)] = best;
        _step[at(i, j)] = chosen;
    }

    const std::vector<std::size_t>& _expected;
    std::size_t _columns;
    std::vector<double> _cost;
    std::vector<Step> _step;
    std::size_t _end = 0;
};

} // namespace

std::optional<ClosestVariant> NearMissFinder::closestVariant(const std::vector<AnswerPtr>& answers,
                                                             std::string_view heard) {
    // A heard text with no word, whether empty or only punctuation, has nothing to align.
    const std::vector<Word> heardWords = wordsOf(heard);
    if (heardWords.empty())
        return std::nullopt;
    // One cache serves all variants of all answers, since they share most of their words.
    VariantWords words(heardWords);
    std::optional<ClosestVariant> closest;
    for (const auto& answer : answers) {
        for (const auto& variant : answer->learningLang) {
            const std::vector<std::size_t> expected = words.of(variant);
            // A variant whose pieces all normalise to nothing is skipped.
            if (expected.empty())
                continue;
            const Alignment alignment(expected, heardWords.size(), words);
            // Only a strictly smaller distance replaces the current best, so the first variant
            // wins a tie, and word marks are built only on an improvement.
            if (!closest || alignment.distance() < closest->distance)
                closest = ClosestVariant{answer, variant, alignment.distance(),
                                         alignment.words(heardWords, words)};
        }
    }
    return closest;
}

std::optional<ClosestVariant> NearMissFinder::findNearMiss(const std::vector<AnswerPtr>& answers,
                                                           std::string_view heard) {
    // A text the matcher already accepts is no miss at all.
    if (LessonOperations::selectAnswerFromList(answers, heard))
        return std::nullopt;
    auto closest = closestVariant(answers, heard);
    // The bound is inclusive: a distance of 1/3 is still a near miss, while 1/2 is not.
    if (!closest || closest->distance > kNearMissDistance)
        return std::nullopt;
    return closest;
}

double NearMissFinder::wordDistance(std::string_view first, std::string_view second) {
    return scaledDistance(codePointsOf(LessonOperations::normalizeText(first)),
                          codePointsOf(LessonOperations::normalizeText(second)));
}

} // namespace orvalo
