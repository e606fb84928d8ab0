#!/usr/bin/python3
"""Builds Whisper-architecture ONNX models with fixed random weights for sherpa-onnx.

The files have the inputs, outputs and metadata that sherpa-onnx's Whisper
loader reads, and are named like the production model assets, so a folder of
them can stand in for the real model (ORVALO_MODEL_DIR). Run with Debian's
python3 (python3-torch, python3-onnx):

    /usr/bin/python3 scripts/make-test-model.py tiny OUTPUT_DIR
    /usr/bin/python3 scripts/make-test-model.py base OUTPUT_DIR        # benchmarks only
    /usr/bin/python3 scripts/make-test-model.py base-eot OUTPUT_DIR    # decoder ends at once
    /usr/bin/python3 scripts/make-test-model.py tiny-scripted OUTPUT_DIR "good morning"
    /usr/bin/python3 scripts/make-test-model.py base-scripted OUTPUT_DIR "thank you, the water is good"

"tiny" is what tests/fixtures/tiny-whisper holds. "base" has Whisper base's sizes;
"base-eot" is the same with a decoder that always answers end-of-text, so the
encoder's cost can be told apart from the cost per decoded token.

The "-scripted" kinds write one chosen sentence, but only for audio that sounds
like a finished utterance: at least a tenth of a second of sound, followed by a
tenth of a second of quiet before the audio ends. Anything else (silence, noise
the level never rises above, or speech still going on) gives no text. So a test
passes only when the sound really arrived, and a benchmark sees the sentence
when a real model would have heard it whole.
"""

import base64
import math
import os
import sys

import onnx
import torch
from torch import nn

SIZES = {
    "tiny": dict(n_state=64, n_head=2, n_layer=2, ordinary_tokens=None, seed=20240611),
    "base": dict(n_state=512, n_head=8, n_layer=6, ordinary_tokens=50257, seed=20240612),
}
N_MELS = 80
N_TEXT_CTX = 448
N_AUDIO_CTX_MAX = 1500  # 30 s of features after the stride-2 convolution
PROMPT_TOKENS = 4  # start of transcript, language, task, no timestamps
LANGUAGES = ["en", "es", "de", "pt", "pl"]
SPECIALS = ["translate", "transcribe", "startoflm", "startofprev", "nospeech", "notimestamps"]


def tiny_vocabulary():
    """Letters, digits, punctuation and a few whole words, each with and without a
    leading blank. Needed non-ASCII letters are whole tokens: sherpa-onnx drops a
    character whose bytes are split across two tokens."""
    letters = "abcdefghijklmnopqrstuvwxyz"
    accented = "áéíóúñüäößçãõâêôàąćęłńśźżÁÉÓÚÑÜÄÖŁŚŻ"
    words = ["hello", "yes", "no", "thank", "you", "good", "morning", "bien", "gracias",
             "danke", "gut", "obrigado", "dzień", "dobry", "tak", "nie", "si", "ja", "nein",
             "the", "is", "and", "a", "to", "of", "in", "coffee", "water", "please"]
    pieces = list(letters) + list(letters.upper()) + list(accented) + list("0123456789")
    pieces += list(".,?!'-¿¡")
    vocabulary = []
    for piece in pieces + words:
        vocabulary += [piece, " " + piece]
    seen = set()
    return [t for t in vocabulary if not (t in seen or seen.add(t))]


def vocabulary_for(size, scripted):
    count = SIZES[size]["ordinary_tokens"]
    if count is None:
        return tiny_vocabulary()
    # Benchmark model: Whisper's vocabulary size; the texts are placeholders,
    # after the tiny model's pieces when a sentence has to be written with them.
    words = tiny_vocabulary() if scripted else []
    return words + ["t%d" % i for i in range(count - len(words))]


def tokenize(sentence, vocabulary):
    """The sentence as the longest vocabulary pieces from the left, with the
    blank before the first word that Whisper writes."""
    ids = {piece: index for index, piece in enumerate(vocabulary)}
    text, tokens = " " + sentence, []
    while text:
        piece = next((text[:n] for n in range(len(text), 0, -1) if text[:n] in ids), None)
        if piece is None:
            sys.exit("make-test-model.py: the test vocabulary cannot write %r" % text[0])
        tokens.append(ids[piece])
        text = text[len(piece):]
    return tokens


def sinusoids(length, channels):
    scale = math.log(10000) / (channels // 2 - 1)
    inv = torch.exp(-scale * torch.arange(channels // 2).float())
    t = torch.arange(length).float()[:, None] * inv[None, :]
    return torch.cat([torch.sin(t), torch.cos(t)], dim=1)


class Attention(nn.Module):
    def __init__(self, n_state, n_head):
        super().__init__()
        self.n_head = n_head
        self.query = nn.Linear(n_state, n_state)
        self.key = nn.Linear(n_state, n_state, bias=False)
        self.value = nn.Linear(n_state, n_state)
        self.out = nn.Linear(n_state, n_state)

    def attend(self, q, k, v, mask=None):
        b, n, d = q.shape
        h = self.n_head
        q = q.view(b, n, h, d // h).transpose(1, 2)
        k = k.view(b, k.shape[1], h, d // h).transpose(1, 2)
        v = v.view(b, v.shape[1], h, d // h).transpose(1, 2)
        w = q @ k.transpose(-1, -2) / math.sqrt(d // h)
        if mask is not None:
            w = w + mask
        return self.out((w.softmax(-1) @ v).transpose(1, 2).reshape(b, n, d))


class Mlp(nn.Sequential):
    def __init__(self, n_state):
        super().__init__(nn.Linear(n_state, 4 * n_state), nn.GELU(), nn.Linear(4 * n_state, n_state))


class EncoderBlock(nn.Module):
    def __init__(self, n_state, n_head):
        super().__init__()
        self.ln1, self.attn = nn.LayerNorm(n_state), Attention(n_state, n_head)
        self.ln2, self.mlp = nn.LayerNorm(n_state), Mlp(n_state)

    def forward(self, x):
        y = self.ln1(x)
        x = x + self.attn.attend(self.attn.query(y), self.attn.key(y), self.attn.value(y))
        return x + self.mlp(self.ln2(x))


# Feature frames are 10 ms. A frame is loud when its mean normalised log-mel
# lies this far above the quietest frame of the audio (a hundredfold energy).
LOUD_ABOVE_QUIETEST = 0.5
UTTERANCE_MIN_FRAMES = 10
QUIET_TAIL_FRAMES = 10


def finished_utterance(mel):
    """1.0 when the audio (before the library's all-zero tail padding) holds at
    least UTTERANCE_MIN_FRAMES loud frames and ends in QUIET_TAIL_FRAMES quiet ones."""
    level = mel.mean(1)[0]  # (T,)
    real = (mel.abs().amax(1)[0] > 0).float()
    quietest = (level + (1.0 - real) * 1.0e4).min()
    loud = (level > quietest + LOUD_ABOVE_QUIETEST).float() * real
    frames = torch.cumsum(torch.ones_like(level), 0) - 1.0  # traced with the audio's length
    real_count = real.sum()
    tail = (frames >= real_count - QUIET_TAIL_FRAMES).float() * real
    return (loud.sum() >= UTTERANCE_MIN_FRAMES).float() * ((loud * tail).sum() < 0.5).float()


class Encoder(nn.Module):
    """mel (1, n_mels, T) -> n_layer_cross_k, n_layer_cross_v (n_layer, 1, T/2, n_state).

    A scripted encoder puts finished_utterance() into the keys' first channel,
    where the scripted decoder reads it."""

    def __init__(self, n_state, n_head, n_layer, scripted=False):
        super().__init__()
        self.scripted = scripted
        self.conv1 = nn.Conv1d(N_MELS, n_state, 3, padding=1)
        self.conv2 = nn.Conv1d(n_state, n_state, 3, stride=2, padding=1)
        self.register_buffer("positions", sinusoids(N_AUDIO_CTX_MAX, n_state))
        self.blocks = nn.ModuleList([EncoderBlock(n_state, n_head) for _ in range(n_layer)])
        self.ln_post = nn.LayerNorm(n_state)
        self.cross_k = nn.ModuleList([nn.Linear(n_state, n_state, bias=False) for _ in range(n_layer)])
        self.cross_v = nn.ModuleList([nn.Linear(n_state, n_state) for _ in range(n_layer)])

    def forward(self, mel):
        x = nn.functional.gelu(self.conv1(mel))
        x = nn.functional.gelu(self.conv2(x)).permute(0, 2, 1)
        x = x + self.positions[: x.shape[1]]
        for block in self.blocks:
            x = block(x)
        x = self.ln_post(x)
        # Frames without sound (the library pads 500 zero frames) give keys and
        # values near zero, so the random decoder attends to the audio.
        loudness = nn.functional.avg_pool1d(mel.abs().mean(1, keepdim=True), 2, 2, ceil_mode=True)
        x = x * loudness.permute(0, 2, 1)
        k = torch.stack([p(x) for p in self.cross_k])
        v = torch.stack([p(x) for p in self.cross_v])
        if self.scripted:
            verdict = finished_utterance(mel).expand(k.shape[:-1]).unsqueeze(-1)
            k = torch.cat([verdict, k[..., 1:]], dim=-1)
        return k, v


class DecoderBlock(nn.Module):
    def __init__(self, n_state, n_head):
        super().__init__()
        self.ln1, self.self_attn = nn.LayerNorm(n_state), Attention(n_state, n_head)
        self.ln2, self.cross_attn = nn.LayerNorm(n_state), Attention(n_state, n_head)
        self.ln3, self.mlp = nn.LayerNorm(n_state), Mlp(n_state)


class Decoder(nn.Module):
    """One step of Whisper's decoder with the self-attention cache as tensors.

    The cache is written through a one-hot placement matrix instead of slicing at
    `offset`, so the exported graph needs no data-dependent slice."""

    def __init__(self, n_state, n_head, n_layer, n_vocab, eot, always_eot, script=None):
        super().__init__()
        self.eot = eot
        self.embedding = nn.Embedding(n_vocab, n_state)
        self.positions = nn.Parameter(torch.randn(N_TEXT_CTX, n_state) * 0.02)
        self.blocks = nn.ModuleList([DecoderBlock(n_state, n_head) for _ in range(n_layer)])
        self.ln = nn.LayerNorm(n_state)
        # Untied from the embedding: tied random weights keep repeating the input token.
        self.unembedding = nn.Linear(n_state, n_vocab, bias=False)
        # End-of-text never wins with random weights (every decode runs to the
        # library's length cap, so cost per token is measurable), or always
        # wins in the variant that ends at once.
        bias = torch.zeros(n_vocab)
        bias[eot] = 1.0e4 if always_eot else -1.0e4
        self.register_buffer("logit_bias", bias)
        # A scripted decoder: the token to write after each position (the
        # sentence after the four start tokens, then end-of-text).
        self.scripted = script is not None
        if self.scripted:
            after = torch.full((N_TEXT_CTX,), eot, dtype=torch.long)
            after[PROMPT_TOKENS - 1:PROMPT_TOKENS - 1 + len(script)] = torch.tensor(script)
            self.register_buffer("script_after", after)
            self.logit_bias.zero_()
        # Small token embeddings and sharp cross-attention, so that the text
        # depends on the audio rather than on the previous token alone.
        nn.init.normal_(self.embedding.weight, std=0.1)
        for block in self.blocks:
            block.cross_attn.query.weight.data *= 8.0
            block.cross_attn.key.weight.data *= 8.0

    def forward(self, tokens, self_k, self_v, cross_k, cross_v, offset):
        n = tokens.shape[1]
        slots = torch.arange(N_TEXT_CTX)
        wanted = offset[0] + torch.arange(n)
        place = (slots[None, :] == wanted[:, None]).float()  # (n, ctx)
        keep = 1.0 - place.sum(0)[None, :, None]  # (1, ctx, 1)
        mask = (slots[None, :] > wanted[:, None]).float() * -1.0e9
        x = self.embedding(tokens) + place @ self.positions
        out_k, out_v = [], []
        for i, block in enumerate(self.blocks):
            y = block.ln1(x)
            k = self_k[i] * keep + place.t() @ block.self_attn.key(y)
            v = self_v[i] * keep + place.t() @ block.self_attn.value(y)
            out_k.append(k)
            out_v.append(v)
            x = x + block.self_attn.attend(block.self_attn.query(y), k, v, mask)
            y = block.ln2(x)
            x = x + block.cross_attn.attend(block.cross_attn.query(y), cross_k[i], cross_v[i])
            x = x + block.mlp(block.ln3(x))
        logits = self.unembedding(self.ln(x)) + self.logit_bias
        if self.scripted:
            heard = cross_k[0, 0, 0, 0] > 0.5
            wanted_token = torch.where(heard, self.script_after[wanted], torch.full_like(wanted, self.eot))
            chosen = torch.arange(logits.shape[-1])[None, :] == wanted_token[:, None]
            logits = logits + chosen.float() * 1.0e4
        return logits, torch.stack(out_k), torch.stack(out_v)


def add_metadata(path, values):
    model = onnx.load(path)
    for key, value in values.items():
        entry = model.metadata_props.add()
        entry.key, entry.value = key, str(value)
    onnx.save(model, path)


def build(size, out_dir, always_eot=False, sentence=None):
    params = SIZES[size]
    torch.manual_seed(params["seed"])
    vocabulary = vocabulary_for(size, sentence is not None)
    script = tokenize(sentence, vocabulary) if sentence is not None else None
    eot = len(vocabulary)
    sot = eot + 1
    language_tokens = [sot + 1 + i for i in range(len(LANGUAGES))]
    special = {name: language_tokens[-1] + 1 + i for i, name in enumerate(SPECIALS)}
    n_vocab = special["notimestamps"] + 1
    n_state, n_head, n_layer = params["n_state"], params["n_head"], params["n_layer"]

    encoder = Encoder(n_state, n_head, n_layer, scripted=script is not None).eval()
    decoder = Decoder(n_state, n_head, n_layer, n_vocab, eot, always_eot, script).eval()
    os.makedirs(out_dir, exist_ok=True)
    encoder_path = os.path.join(out_dir, "base-encoder.int8.onnx")
    decoder_path = os.path.join(out_dir, "base-decoder.int8.onnx")

    mel = torch.zeros(1, N_MELS, 600)
    with torch.no_grad():
        torch.onnx.export(encoder, (mel,), encoder_path, opset_version=14,
                          input_names=["mel"], output_names=["n_layer_cross_k", "n_layer_cross_v"],
                          dynamic_axes={"mel": {2: "T"}, "n_layer_cross_k": {2: "T2"},
                                        "n_layer_cross_v": {2: "T2"}})
        cross_k, cross_v = encoder(mel)
        cache = torch.zeros(n_layer, 1, N_TEXT_CTX, n_state)
        tokens = torch.tensor([[sot, language_tokens[0], special["transcribe"], special["notimestamps"]]])
        torch.onnx.export(decoder, (tokens, cache, cache, cross_k, cross_v, torch.tensor([0])),
                          decoder_path, opset_version=14,
                          input_names=["tokens", "in_n_layer_self_k_cache", "in_n_layer_self_v_cache",
                                       "n_layer_cross_k", "n_layer_cross_v", "offset"],
                          output_names=["logits", "out_n_layer_self_k_cache", "out_n_layer_self_v_cache"],
                          dynamic_axes={"tokens": {1: "n"}, "n_layer_cross_k": {2: "T2"},
                                        "n_layer_cross_v": {2: "T2"}, "logits": {1: "n"}})

    add_metadata(encoder_path, {
        "model_type": "whisper-" + size,
        "n_mels": N_MELS,
        "n_audio_ctx": N_AUDIO_CTX_MAX,
        "n_audio_state": n_state,
        "n_audio_head": n_head,
        "n_audio_layer": n_layer,
        "n_vocab": n_vocab,
        "n_text_ctx": N_TEXT_CTX,
        "n_text_state": n_state,
        "n_text_head": n_head,
        "n_text_layer": n_layer,
        "sot": sot,
        "eot": eot,
        "blank_id": 0,
        "translate": special["translate"],
        "transcribe": special["transcribe"],
        "no_timestamps": special["notimestamps"],
        "no_speech": special["nospeech"],
        "is_multilingual": 1,
        "sot_sequence": ",".join(map(str, [sot, language_tokens[0], special["transcribe"]])),
        "all_language_tokens": ",".join(map(str, language_tokens)),
        "all_language_codes": ",".join(LANGUAGES),
    })
    # The token table holds the ordinary tokens only, base64-encoded, like a real export.
    with open(os.path.join(out_dir, "base-tokens.txt"), "w", encoding="ascii", newline="\n") as tokens_file:
        for token_id, text in enumerate(vocabulary):
            encoded = base64.b64encode(text.encode("utf-8")).decode("ascii")
            tokens_file.write("%s %d\n" % (encoded, token_id))


USAGE = "usage: make-test-model.py tiny|base|base-eot OUTPUT_DIR\n" \
        "       make-test-model.py tiny-scripted|base-scripted OUTPUT_DIR SENTENCE"


def main():
    kind = sys.argv[1] if len(sys.argv) > 1 else ""
    scripted = kind.endswith("-scripted")
    if kind not in ("tiny", "base", "base-eot", "tiny-scripted", "base-scripted") or \
            len(sys.argv) != (4 if scripted else 3):
        sys.exit(USAGE)
    size = kind.removesuffix("-eot").removesuffix("-scripted")
    build(size, sys.argv[2], always_eot=kind.endswith("-eot"), sentence=sys.argv[3] if scripted else None)


if __name__ == "__main__":
    main()
