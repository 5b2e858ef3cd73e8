<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR">
<context>
    <name>AboutBox</name>
    <message>
        <source>All rights reserved</source>
        <translation>Tous droits réservés</translation>
    </message>
    <message>
        <source>Version %1</source>
        <translation>Version %1</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Aide</translation>
    </message>
</context>
<context>
    <name>CloseButton</name>
    <message>
        <source>Close</source>
        <translation>Fermer</translation>
    </message>
</context>
<context>
    <name>LibTidewhistle</name>
    <message>
        <source>A backup cannot be written to a device</source>
        <translation>Une sauvegarde ne peut pas être écrite sur un périphérique</translation>
    </message>
    <message>
        <source>A backup cannot replace the card image it copies</source>
        <translation>Une sauvegarde ne peut pas remplacer l’image de carte qu’elle copie</translation>
    </message>
    <message>
        <source>A backup cannot be written onto the card it copies</source>
        <translation>Une sauvegarde ne peut pas être écrite sur la carte qu’elle copie</translation>
    </message>
    <message>
        <source>Recovered files</source>
        <translation>Fichiers récupérés</translation>
    </message>
    <message>
        <source>The embedded thumbnail cannot be read</source>
        <translation>La vignette intégrée ne peut pas être lue</translation>
    </message>
    <message>
        <source>bytes</source>
        <translation>octets</translation>
    </message>
    <message>
        <source>The card image file is incomplete, continuing anyway...</source>
        <translation>Le fichier image de la carte est incomplet, poursuite malgré tout...</translation>
    </message>
    <message>
        <source>Could not create the cache file, disabling caching...</source>
        <translation>Impossible de créer le fichier de cache, mise en cache désactivée...</translation>
    </message>
    <message>
        <source>Not enough free disk space to create the cache file, disabling caching...</source>
        <translation>Espace disque insuffisant pour créer le fichier de cache, mise en cache désactivée...</translation>
    </message>
    <message>
        <source>Reserving cache file...</source>
        <translation>Réservation du fichier de cache...</translation>
    </message>
    <message>
        <source>Could not reserve the cache file, disabling caching...</source>
        <translation>Impossible de réserver le fichier de cache, mise en cache désactivée...</translation>
    </message>
    <message>
        <source>1. Determining the input structure...</source>
        <translation>1. Détermination de la structure du support...</translation>
    </message>
    <message>
        <source>The input holds no data area to analyse</source>
        <translation>Le support ne contient aucune zone de données à analyser</translation>
    </message>
    <message>
        <source>2. Reading existing files...</source>
        <translation>2. Lecture des fichiers existants...</translation>
    </message>
    <message>
        <source>3. Recovering files using FAT...</source>
        <translation>3. Récupération des fichiers à l’aide de la FAT...</translation>
    </message>
    <message>
        <source>4. Recovering directories...</source>
        <translation>4. Récupération des dossiers...</translation>
    </message>
    <message>
        <source>2. Information about the existing files is ignored</source>
        <translation>2. Les informations sur les fichiers existants sont ignorées</translation>
    </message>
    <message>
        <source>3. FAT is ignored</source>
        <translation>3. La FAT est ignorée</translation>
    </message>
    <message>
        <source>4. Existing directories are ignored</source>
        <translation>4. Les dossiers existants sont ignorés</translation>
    </message>
    <message>
        <source>5. Recovering contiguous files...</source>
        <translation>5. Récupération des fichiers contigus...</translation>
    </message>
    <message numerus="yes">
        <source>%n unreadable sector(s) copied as zeros</source>
        <translation>
            <numerusform>%n secteur illisible copié sous forme de zéros</numerusform>
            <numerusform>%n secteurs illisibles copiés sous forme de zéros</numerusform>
        </translation>
    </message>
    <message>
        <source>The card image header is damaged, reading it as a card image anyway...</source>
        <translation>L’en-tête du fichier image de la carte est endommagé, lecture comme image de carte malgré tout...</translation>
    </message>
</context>
<context>
    <name>QMenuBar</name>
    <message>
        <source>About</source>
        <translation>À propos de</translation>
    </message>
</context>
<context>
    <name>QPlatformTheme</name>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>&amp;Yes</source>
        <translation>&amp;Oui</translation>
    </message>
    <message>
        <source>&amp;No</source>
        <translation>&amp;Non</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Fermer</translation>
    </message>
</context>
<context>
    <name>TidewhistleForm</name>
    <message>
        <source>Quick recovery</source>
        <translation>Récupération rapide</translation>
    </message>
    <message>
        <source>Advanced recovery</source>
        <translation>Récupération avancée</translation>
    </message>
    <message>
        <source>&amp;Quick recovery</source>
        <translation>Récupération &amp;rapide</translation>
    </message>
    <message>
        <source>&amp;Advanced recovery</source>
        <translation>Récupération a&amp;vancée</translation>
    </message>
    <message>
        <source>Backup card</source>
        <translation>Sauvegarder la carte</translation>
    </message>
    <message>
        <source>Tools</source>
        <translation>Outils</translation>
    </message>
    <message>
        <source>&amp;Backup card</source>
        <translation>&amp;Sauvegarder la carte</translation>
    </message>
    <message>
        <source>&amp;Tools</source>
        <translation>&amp;Outils</translation>
    </message>
    <message>
        <source>Q&amp;uit</source>
        <translation>&amp;Quitter</translation>
    </message>
    <message>
        <source>This task is not available yet.</source>
        <translation>Cette tâche n’est pas encore disponible.</translation>
    </message>
    <message>
        <source>A later version of Tidewhistle will offer it.</source>
        <translation>Une version ultérieure de Tidewhistle la proposera.</translation>
    </message>
</context>
<context>
    <name>WizardPage</name>
    <message>
        <source>&lt; &amp;Previous</source>
        <translation>&lt; &amp;Précédent</translation>
    </message>
    <message>
        <source>&amp;Next &gt;</source>
        <translation>&amp;Suivant &gt;</translation>
    </message>
    <message>
        <source>Finish</source>
        <translation>Terminer</translation>
    </message>
</context>
</TS>
