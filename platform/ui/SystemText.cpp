#include "platform/ui/SystemText.h"

#include <unordered_map>

#include "platform/foundation/DeviceLanguages.h"

namespace platform {
namespace {

// The French kit's words; a word French writes as English does (Pause,
// Contacts, Photos) has no entry. A bar button, a search bar's Cancel or a
// row's Delete grows to its word; a tab slot, a bar of several items and
// the camera's 120-point shutter do not, so their words are short ones.
const std::unordered_map<std::string_view, std::string_view>& french() {
  static const std::unordered_map<std::string_view, std::string_view> words{
      // Bar button system items.
      {"Done", "OK"},
      {"Cancel", "Annuler"},
      {"Edit", "Modifier"},
      {"Save", "Enregistrer"},
      {"Add", "Ajouter"},
      {"Compose", "Rédiger"},
      {"Reply", "Répondre"},
      {"Action", "Partager"},
      {"Organize", "Organiser"},
      {"Bookmarks", "Signets"},
      {"Search", "Rechercher"},
      {"Refresh", "Actualiser"},
      {"Stop", "Arrêter"},
      {"Camera", "Caméra"},
      {"Trash", "Corbeille"},
      {"Play", "Lire"},
      {"Rewind", "Retour rapide"},
      {"Fast Forward", "Avance rapide"},
      {"Undo", "Annuler"},
      {"Redo", "Rétablir"},
      {"Page Curl", "Tourner la page"},
      // Tab bar system items.
      {"More", "Plus"},
      {"Favorites", "Favoris"},
      {"Featured", "À la une"},
      {"Top Rated", "Mieux notés"},
      {"Recents", "Récents"},
      {"History", "Historique"},
      {"Downloads", "Téléchargés"},
      {"Most Recent", "Plus récents"},
      {"Most Viewed", "Plus vus"},
      // Bars, tables and buttons.
      {"Back", "Retour"},
      {"Delete", "Supprimer"},
      {"More Info", "Plus d'infos"},
      {"Info", "Infos"},
      {"Add Contact", "Ajouter un contact"},
      // The mail and message composers.
      {"New Message", "Nouveau message"},
      {"Send", "Envoyer"},
      {"To:", "À\u00a0:"},
      {"Cc/Bcc:", "Cc/Cci\u00a0:"},
      {"Subject:", "Objet\u00a0:"},
      // The camera.
      {"Take Photo", "Déclencher"},
      // The code scanner.
      {"Scan", "Scanner"},
      {"Place a QR code inside the viewfinder rectangle to scan it.",
       "Placez un code QR dans le rectangle du viseur pour le scanner."},
      // The calendar's event page.
      {"Event Details", "Détails de l'événement"},
  };
  return words;
}

}  // namespace

std::string systemText(std::string_view english) {
  if (DeviceLanguages::interfaceLanguage() == "fr") {
    const auto& words = french();
    if (auto it = words.find(english); it != words.end()) return std::string(it->second);
  }
  return std::string(english);
}

}  // namespace platform
