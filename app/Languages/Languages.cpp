/*
 * Holds the fixed table of supported languages and finds one by its code. The table is a
 * function-local constexpr static, so the pointers find returns stay valid for the whole program.
 */
#include "Languages.h"

namespace orvalo {

const std::array<LangProps, 5>& Languages::all() {
    static constexpr std::array<LangProps, 5> kTable{{
        {"en", "English", "(en-US)|(eng)", "en", "Good morning.", "Good afternoon.",
         "Good evening.", "How are you?", "Thank you, I'm good.",
         "Great! What do you want to talk about?", "Review"},
        {"es", "Spanish", "(es-ES)|(spa)", "es", "Buenos días.", "Buenas tardes.",
         "Buenas noches.", "¿Cómo estás?", "Gracias, estoy bien.",
         "¡Genial! ¿De qué quieres hablar?", "Repaso"},
        {"de", "German", "(de-DE)|(ger)|(deu)", "de", "Guten Morgen.", "Guten Tag.",
         "Guten Abend.", "Wie geht es dir?", "Danke, mir geht es gut.",
         "Super! Worüber möchtest du sprechen?", "Wiederholung"},
        {"pt", "Portuguese", "(pt-PT)|(por)", "pt", "Bom dia.", "Boa tarde.", "Boa noite.",
         "Como você está?", "Obrigado, estou bem.", "Ótimo! Sobre o que você quer falar?",
         "Revisão"},
        {"pl", "Polish", "(pl-PL)|(pol)", "pl", "Dzień dobry", "Dzień dobry", "Dobry wieczór",
         "Co słychać?", "Dziękuję, wszystko dobrze.", "Świetnie, o czym chcesz porozmawiać?",
         "Powtórka"},
    }};
    return kTable;
}

// A linear scan in table order; an unknown code, or one in different case such as "EN", gives
// nullptr.
const LangProps* Languages::find(std::string_view code) {
    for (const auto& props : all()) {
        if (props.code == code)
            return &props;
    }
    return nullptr;
}

} // namespace orvalo
