#!/usr/bin/python3
"""Generate Orvalo's starter lessons from multilingual topic sources.

Reads every assets-src/lessons/<topic-slug>.json and writes
assets/lessons/<L>-<K>/<topic-slug>.json for all 20 ordered pairs of the
five languages en, es, de, pt, pl (L = the language being learnt,
K = the language the learner already knows, L != K).

Source format (one topic per file, UTF-8 JSON; keys starting with "_"
are comments and are ignored):

  {
    "title":       {"en": "...", "es": "...", "de": "...", "pt": "...", "pl": "..."},
    "description": {"en": "...", ...},          one line, shown in K
    "questions": [
      { "ask": {"en": "...", ...},              what the app says, per language
        "answers": [
          { "en": ["canonical", "variant", ...],
            "es": [...], "de": [...], "pt": [...], "pl": [...] }
        ] }
    ]
  }

Every text object needs all five languages.  In an answer the first
string of a language is its canonical form: it heads the variants when
that language is learnt, and it is the answer's translation when that
language is the known one.  The other strings are further things a
learner may say (short forms, contractions, other word orders).

The app accepts an answer when one of its variants occurs, after
normalisation, as a substring of the recognised speech; the first answer
(in list order) that matches wins.  Normalisation: Latin diacritics are
stripped (NFD, drop U+0300-U+036F, and l-stroke -> l, sharp s -> ss,
ae/o-slash/oe ligatures, d-stroke -> d), the text is lower-cased and the
characters . , ? ! inverted-! inverted-? ' " - and line feeds are removed.

The script refuses (exit status 1, nothing written) source data that
  * lacks a language, has a text that is empty, not a string or spans
    several lines, or has the wrong number of questions or answers;
  * has a variant that is empty after normalisation (it would match
    anything) or repeated within its answer;
  * has an answer that can never be reached because every one of its
    variants contains a variant of an earlier answer of the question, or
    whose canonical form is taken by an earlier answer;
  * repeats an ask sentence within a topic (same language);
  * has a title that contains another title of the same language, since
    a lesson is chosen by saying its title.
Other shadowed variants and very short variants are reported as
warnings (errors with --strict).

Output is deterministic: files are written in a fixed key order,
UTF-8, indent 2, with a trailing newline, and are rewritten only when
their content changes.
"""

import argparse
import json
import re
import sys
import unicodedata
from pathlib import Path

LANGS = ("en", "es", "de", "pt", "pl")
PAIRS = tuple((l, k) for l in LANGS for k in LANGS if l != k)

MIN_QUESTIONS, MAX_QUESTIONS = 6, 10
MIN_ANSWERS, MAX_ANSWERS = 2, 4
SHORT_VARIANT = 3  # normalised variants shorter than this draw a warning

SLUG_RE = re.compile(r"^[a-z0-9]+(?:-[a-z0-9]+)*$")

# Letters that carry no combining mark under NFD but are Latin letters
# with a stroke, ligatures or sharp s.
SPECIAL_LETTERS = str.maketrans({
    "ł": "l", "Ł": "L", "ß": "ss", "ẞ": "SS", "æ": "ae", "Æ": "AE",
    "ø": "o", "Ø": "O", "œ": "oe", "Œ": "OE", "đ": "d", "Đ": "D",
})
REMOVED_CHARS = str.maketrans("", "", ".,?!¡¿'\"-\n")
# Characters the app does not remove: a variant or a title that uses them
# would not match what a recogniser writes with plain ASCII quotes.
TYPOGRAPHIC_QUOTES = "\u2018\u2019\u201a\u201b\u201c\u201d\u201e\u00ab\u00bb"


def normalise(text):
    """The app's answer/title normalisation."""
    decomposed = unicodedata.normalize("NFD", text)
    stripped = "".join(c for c in decomposed if not 0x300 <= ord(c) <= 0x36F)
    return stripped.translate(SPECIAL_LETTERS).lower().translate(REMOVED_CHARS)


class Report:
    def __init__(self):
        self.errors = []
        self.warnings = []

    def error(self, where, message):
        self.errors.append(f"{where}: {message}")

    def warn(self, where, message):
        self.warnings.append(f"{where}: {message}")


def where(slug, question=None, answer=None, lang=None, field=None):
    parts = [f"topic '{slug}'"]
    if question is not None:
        parts.append(f"question {question + 1}")
    if answer is not None:
        parts.append(f"answer {answer + 1}")
    if field is not None:
        parts.append(field)
    if lang is not None:
        parts.append(f"language '{lang}'")
    return ", ".join(parts)


def check_text(report, loc, value, *, matched=False):
    """Validate one displayed string; return it NFC-normalised or None."""
    if not isinstance(value, str):
        report.error(loc, f"expected a string, found {type(value).__name__}")
        return None
    if not value.strip():
        report.error(loc, "empty text")
        return None
    if value != value.strip():
        report.error(loc, f"leading or trailing whitespace in {value!r}")
    if any(c in value for c in "\n\r\t"):
        report.error(loc, f"text must be a single line: {value!r}")
    if matched and any(c in value for c in TYPOGRAPHIC_QUOTES):
        report.error(loc, f"use the ASCII apostrophe/quote in {value!r}")
    return unicodedata.normalize("NFC", value)


def check_lang_keys(report, loc, obj):
    if not isinstance(obj, dict):
        report.error(loc, f"expected an object with the languages {', '.join(LANGS)}")
        return False
    missing = [l for l in LANGS if l not in obj]
    unknown = sorted(k for k in obj if k not in LANGS and not k.startswith("_"))
    if missing:
        report.error(loc, f"missing language(s): {', '.join(missing)}")
    if unknown:
        report.error(loc, f"unknown key(s): {', '.join(unknown)}")
    return not missing


def load_topic(report, path):
    """Parse and validate one source; return a clean topic dict or None."""
    slug = path.stem
    if not SLUG_RE.match(slug):
        report.error(f"file '{path.name}'", "the file name must be a lower-case slug like 'at-the-cafe.json'")
        return None
    try:
        data = json.loads(path.read_text(encoding="utf-8"))
    except (OSError, UnicodeDecodeError, json.JSONDecodeError) as exc:
        report.error(f"topic '{slug}'", f"cannot read {path}: {exc}")
        return None
    if not isinstance(data, dict):
        report.error(where(slug), "the source must be a JSON object")
        return None
    unknown = sorted(k for k in data if k not in ("title", "description", "questions")
                     and not k.startswith("_"))
    if unknown:
        report.error(where(slug), f"unknown key(s): {', '.join(unknown)}")

    topic = {"slug": slug, "title": {}, "description": {}, "questions": []}
    for field in ("title", "description"):
        obj = data.get(field)
        if obj is None:
            report.error(where(slug, field=field), "missing")
            continue
        if check_lang_keys(report, where(slug, field=field), obj):
            for lang in LANGS:
                topic[field][lang] = check_text(report, where(slug, field=field, lang=lang),
                                                obj[lang], matched=(field == "title"))

    questions = data.get("questions")
    if not isinstance(questions, list):
        report.error(where(slug), "'questions' must be a list")
        return topic
    if not MIN_QUESTIONS <= len(questions) <= MAX_QUESTIONS:
        report.error(where(slug), f"has {len(questions)} questions, "
                     f"expected {MIN_QUESTIONS} to {MAX_QUESTIONS}")

    for qi, q in enumerate(questions):
        qloc = where(slug, qi)
        if not isinstance(q, dict):
            report.error(qloc, "a question must be an object with 'ask' and 'answers'")
            continue
        unknown = sorted(k for k in q if k not in ("ask", "answers") and not k.startswith("_"))
        if unknown:
            report.error(qloc, f"unknown key(s): {', '.join(unknown)}")
        question = {"ask": {}, "answers": []}
        ask = q.get("ask")
        if ask is None:
            report.error(qloc, "missing 'ask'")
        elif check_lang_keys(report, where(slug, qi, field="ask"), ask):
            for lang in LANGS:
                question["ask"][lang] = check_text(
                    report, where(slug, qi, field="ask", lang=lang), ask[lang])
        answers = q.get("answers")
        if not isinstance(answers, list):
            report.error(qloc, "'answers' must be a list")
            answers = []
        elif not MIN_ANSWERS <= len(answers) <= MAX_ANSWERS:
            report.error(qloc, f"has {len(answers)} answers, expected {MIN_ANSWERS} to {MAX_ANSWERS}")
        for ai, a in enumerate(answers):
            aloc = where(slug, qi, ai)
            answer = {}
            if check_lang_keys(report, aloc, a):
                for lang in LANGS:
                    answer[lang] = load_variants(report, slug, qi, ai, lang, a[lang])
            question["answers"].append(answer)
        topic["questions"].append(question)
    return topic


def load_variants(report, slug, qi, ai, lang, value):
    loc = where(slug, qi, ai, lang)
    if not isinstance(value, list) or not value:
        report.error(loc, "expected a non-empty list of variants (the first is the canonical answer)")
        return []
    variants, seen = [], {}
    for vi, v in enumerate(value):
        vloc = f"{loc}, variant {vi + 1}"
        text = check_text(report, vloc, v, matched=True)
        if text is None:
            continue
        norm = normalise(text)
        if not norm.strip():
            report.error(vloc, f"{text!r} is empty after normalisation and would match anything")
            continue
        if norm in seen:
            report.error(vloc, f"{text!r} repeats variant {seen[norm] + 1} after normalisation")
            continue
        seen[norm] = vi
        if len(norm.strip()) < SHORT_VARIANT:
            report.warn(vloc, f"very short variant {text!r} matches inside many words")
        variants.append(text)
    return variants


def check_matching(report, topic):
    """Reachability of answers and uniqueness of asks, per language."""
    slug = topic["slug"]
    for lang in LANGS:
        asks = {}
        for qi, q in enumerate(topic["questions"]):
            text = q["ask"].get(lang)
            if text is None:
                continue
            norm = " ".join(normalise(text).split())
            if norm in asks:
                report.error(where(slug, qi, field="ask", lang=lang),
                             f"{text!r} repeats the ask of question {asks[norm] + 1}")
            else:
                asks[norm] = qi

        for qi, q in enumerate(topic["questions"]):
            earlier = []  # (answer index, variant text, normalised variant)
            for ai, answer in enumerate(q["answers"]):
                variants = answer.get(lang) or []
                shadowed = []
                for vi, v in enumerate(variants):
                    nv = normalise(v)
                    hits = [(i, u) for i, u, nu in earlier if nu in nv]
                    if hits:
                        shadowed.append((vi, v, hits))
                loc = where(slug, qi, ai, lang)
                if variants and len(shadowed) == len(variants):
                    detail = "; ".join(f"{v!r} contains {u!r} of answer {i + 1}"
                                       for _, v, hits in shadowed for i, u in hits[:1])
                    report.error(loc, f"unreachable: every variant is taken by an earlier answer ({detail})")
                else:
                    for vi, v, hits in shadowed:
                        i, u = hits[0]
                        msg = (f"variant {vi + 1} {v!r} contains {u!r} of answer {i + 1}, "
                               f"so saying it selects answer {i + 1}")
                        if vi == 0:
                            report.error(loc, "the canonical " + msg)
                        else:
                            report.warn(loc, msg)
                earlier.extend((ai, v, normalise(v)) for v in variants)


def check_titles(report, topics):
    """Within each pair, no title may contain (after normalisation) another."""
    for learning in LANGS:
        pairs = ", ".join(f"{learning}-{k}" for l, k in PAIRS if l == learning)
        titles = [(t["slug"], t["title"].get(learning)) for t in topics
                  if t["title"].get(learning)]
        for slug_a, title_a in titles:
            for slug_b, title_b in titles:
                if slug_a == slug_b:
                    continue
                na = " ".join(normalise(title_a).split())
                nb = " ".join(normalise(title_b).split())
                if na in nb:
                    report.error(f"topic '{slug_b}', title, language '{learning}' (pairs {pairs})",
                                 f"{title_b!r} contains the title {title_a!r} of topic '{slug_a}'")


def build_lesson(topic, learning, known):
    return {
        "title": topic["title"][learning],
        "description": topic["description"][known],
        "learningLang": learning,
        "knownLang": known,
        "questions": [
            {
                "ask": {"learningLang": q["ask"][learning], "knownLang": q["ask"][known]},
                "answers": [
                    {"learningLang": list(a[learning]), "knownLang": a[known][0]}
                    for a in q["answers"]
                ],
            }
            for q in topic["questions"]
        ],
    }


def main(argv=None):
    root = Path(__file__).resolve().parent.parent
    parser = argparse.ArgumentParser(
        description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--src", type=Path, default=root / "assets-src" / "lessons",
                        help="folder of topic sources (default: %(default)s)")
    parser.add_argument("--out", type=Path, default=root / "assets" / "lessons",
                        help="output folder, one sub-folder per pair (default: %(default)s)")
    parser.add_argument("--check", action="store_true",
                        help="only validate the sources, write nothing")
    parser.add_argument("--strict", action="store_true",
                        help="treat warnings as errors")
    parser.add_argument("--prune", action="store_true",
                        help="delete .json files in the pair folders that no source produces")
    parser.add_argument("-q", "--quiet", action="store_true", help="print only problems")
    args = parser.parse_args(argv)

    sources = sorted(args.src.glob("*.json"))
    if not sources:
        print(f"make-lessons: no *.json sources in {args.src}", file=sys.stderr)
        return 1

    report = Report()
    topics = [t for t in (load_topic(report, p) for p in sources) if t is not None]
    if not report.errors:
        for topic in topics:
            check_matching(report, topic)
        check_titles(report, topics)

    for w in report.warnings:
        print(f"make-lessons: warning: {w}", file=sys.stderr)
    problems = report.errors + (report.warnings if args.strict else [])
    if problems:
        for e in report.errors:
            print(f"make-lessons: error: {e}", file=sys.stderr)
        print(f"make-lessons: refused: {len(report.errors)} error(s), "
              f"{len(report.warnings)} warning(s); nothing written", file=sys.stderr)
        return 1
    if args.check:
        if not args.quiet:
            print(f"make-lessons: {len(topics)} topic(s) OK")
        return 0

    written = changed = removed = 0
    for learning, known in PAIRS:
        folder = args.out / f"{learning}-{known}"
        folder.mkdir(parents=True, exist_ok=True)
        produced = set()
        for topic in topics:
            lesson = build_lesson(topic, learning, known)
            text = json.dumps(lesson, ensure_ascii=False, indent=2) + "\n"
            target = folder / f"{topic['slug']}.json"
            produced.add(target.name)
            data = text.encode("utf-8")
            if not target.exists() or target.read_bytes() != data:
                target.write_bytes(data)
                changed += 1
            written += 1
        for stale in sorted(folder.glob("*.json")):
            if stale.name not in produced:
                if args.prune:
                    stale.unlink()
                    removed += 1
                else:
                    print(f"make-lessons: warning: {stale} has no source (use --prune to delete it)",
                          file=sys.stderr)
    if not args.quiet:
        print(f"make-lessons: {len(topics)} topic(s) x {len(PAIRS)} pairs = {written} lesson(s) "
              f"in {args.out} ({changed} changed"
              + (f", {removed} removed" if args.prune else "") + ")")
    return 0


if __name__ == "__main__":
    sys.exit(main())
