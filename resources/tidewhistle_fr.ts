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
    <name>AskThumbnailPage</name>
    <message>
        <source>Embedded thumbnails</source>
        <translation>Vignettes intégrées</translation>
    </message>
    <message>
        <source>Tidewhistle has found embedded thumbnails.</source>
        <translation>Tidewhistle a trouvé des vignettes intégrées.</translation>
    </message>
    <message>
        <source>Tidewhistle has detected embedded thumbnails with size up to &lt;b&gt;%1 x %2&lt;/b&gt; in some of the recovered RAW files.&lt;br&gt;These thumbnails could represent an interesting alternate solution to replace corrupted RAW files.&lt;br&gt;Would you like to extract these?</source>
        <translation>Tidewhistle a détecté des vignettes intégrées d&apos;une taille allant jusqu&apos;à &lt;b&gt;%1 x %2&lt;/b&gt; dans certains des fichiers RAW récupérés.&lt;br&gt;Ces vignettes peuvent remplacer utilement des fichiers RAW endommagés.&lt;br&gt;Voulez-vous les extraire ?</translation>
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
    <name>DriveListPage</name>
    <message>
        <source>Drives</source>
        <translation>Lecteurs</translation>
    </message>
    <message>
        <source>If your card is not in the list, please remove it from the card reader, wait a few seconds, then reinsert it.&lt;br&gt;&lt;br&gt;Click &lt;i&gt;Refresh&lt;/i&gt; to update the list.</source>
        <translation>Si votre carte n’apparaît pas dans la liste, retirez-la du lecteur de cartes, attendez quelques secondes, puis réinsérez-la.&lt;br&gt;&lt;br&gt;Cliquez sur &lt;i&gt;Actualiser&lt;/i&gt; pour mettre la liste à jour.</translation>
    </message>
    <message>
        <source>&amp;Refresh</source>
        <translation>&amp;Actualiser</translation>
    </message>
    <message>
        <source>&amp;Load card backup...</source>
        <translation>&amp;Charger une sauvegarde de carte...</translation>
    </message>
    <message>
        <source>Media selection</source>
        <translation>Sélection du support</translation>
    </message>
    <message>
        <source>Please select a digital camera card.</source>
        <translation>Veuillez sélectionner une carte d’appareil photo numérique.</translation>
    </message>
    <message>
        <source>Tidewhistle couldn&apos;t detect a compatible media.</source>
        <translation>Tidewhistle n’a détecté aucun support compatible.</translation>
    </message>
    <message>
        <source>Please ensure your card reader is correctly connected to your computer and the memory card is properly inserted.</source>
        <translation>Vérifiez que votre lecteur de cartes est correctement branché à l’ordinateur et que la carte mémoire est bien insérée.</translation>
    </message>
    <message>
        <source>Card Image Backup (*.cib);;Binary image (*.bin *.dd);;All files (*)</source>
        <translation>Sauvegarde de carte (*.cib);;Image binaire (*.bin *.dd);;Tous les fichiers (*)</translation>
    </message>
    <message>
        <source>This file cannot be used as a card image.</source>
        <translation>Ce fichier ne peut pas servir d’image de carte.</translation>
    </message>
    <message>
        <source>Tidewhistle could not open &quot;%1&quot;. Please choose another file.</source>
        <translation>Tidewhistle n’a pas pu ouvrir « %1 ». Veuillez choisir un autre fichier.</translation>
    </message>
</context>
<context>
    <name>FinalPage</name>
    <message>
        <source>Thank you for using Tidewhistle!</source>
        <translation>Merci d’avoir utilisé Tidewhistle !</translation>
    </message>
</context>
<context>
    <name>FolderPage</name>
    <message>
        <source>To save in a different folder, click &lt;i&gt;Browse&lt;/i&gt; and select another folder.</source>
        <translation>Pour enregistrer dans un autre dossier, cliquez sur &lt;i&gt;Parcourir&lt;/i&gt; et choisissez un autre dossier.</translation>
    </message>
    <message>
        <source>Picture destination folder</source>
        <translation>Dossier de destination des images</translation>
    </message>
    <message>
        <source>Destination folder</source>
        <translation>Dossier de destination</translation>
    </message>
    <message>
        <source>&amp;Browse...</source>
        <translation>Pa&amp;rcourir...</translation>
    </message>
    <message>
        <source>Please select a destination folder for your pictures.</source>
        <translation>Veuillez choisir un dossier de destination pour vos images.</translation>
    </message>
    <message>
        <source>Recovered files cannot be copied there.</source>
        <translation>Les fichiers récupérés ne peuvent pas être copiés à cet endroit.</translation>
    </message>
    <message>
        <source>Please choose a folder on this computer.</source>
        <translation>Veuillez choisir un dossier sur cet ordinateur.</translation>
    </message>
    <message>
        <source>Please give the full path of a folder.</source>
        <translation>Veuillez indiquer le chemin complet d&apos;un dossier.</translation>
    </message>
    <message>
        <source>A full path starts with &quot;/&quot;, for example %1.</source>
        <translation>Un chemin complet commence par « / », par exemple %1.</translation>
    </message>
    <message>
        <source>Tidewhistle cannot write into this folder.</source>
        <translation>Tidewhistle ne peut pas écrire dans ce dossier.</translation>
    </message>
    <message>
        <source>Please choose a folder in which you may create files.</source>
        <translation>Veuillez choisir un dossier dans lequel vous pouvez créer des fichiers.</translation>
    </message>
    <message>
        <source>This folder is on the card being recovered.</source>
        <translation>Ce dossier se trouve sur la carte en cours de récupération.</translation>
    </message>
    <message>
        <source>Copying there could overwrite the pictures you want back. Please choose a folder on another disk.</source>
        <translation>Copier à cet endroit pourrait écraser les images que vous voulez retrouver. Veuillez choisir un dossier sur un autre disque.</translation>
    </message>
    <message>
        <source>Create folders</source>
        <translation>Créer les dossiers</translation>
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
    <message>
        <source>Drive</source>
        <translation>Lecteur</translation>
    </message>
    <message>
        <source>File System</source>
        <translation>Système de fichiers</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Taille</translation>
    </message>
    <message>
        <source>Card image file: %1</source>
        <translation>Fichier image de carte : %1</translation>
    </message>
    <message>
        <source>Device: %1</source>
        <translation>Périphérique : %1</translation>
    </message>
    <message>
        <source>Removable medium</source>
        <translation>Support amovible</translation>
    </message>
    <message>
        <source>Fixed disk</source>
        <translation>Disque fixe</translation>
    </message>
    <message>
        <source>Mounted at: %1</source>
        <translation>Monté sur : %1</translation>
    </message>
    <message>
        <source>File system: %1</source>
        <translation>Système de fichiers : %1</translation>
    </message>
    <message>
        <source>none reported</source>
        <translation>aucun signalé</translation>
    </message>
    <message>
        <source>Size: %1 (%2 bytes)</source>
        <translation>Taille : %1 (%2 octets)</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Heure</translation>
    </message>
    <message>
        <source>Message</source>
        <translation>Message</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Effacer</translation>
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
    <message>
        <source>File</source>
        <translation>Fichier</translation>
    </message>
    <message>
        <source>Thumbnail</source>
        <translation>Vignette</translation>
    </message>
    <message>
        <source>Read error at %1!</source>
        <translation>Erreur de lecture à %1 !</translation>
    </message>
    <message>
        <source>Tidewhistle couldn&apos;t access the card.</source>
        <translation>Tidewhistle n&apos;a pas pu accéder à la carte.</translation>
    </message>
    <message>
        <source>Custom size</source>
        <translation>Taille personnalisée</translation>
    </message>
</context>
<context>
    <name>OptionPage</name>
    <message>
        <source>Sizes</source>
        <translation>Tailles</translation>
    </message>
    <message>
        <source>&amp;Automatically determine sizes</source>
        <translation>Déterminer les tailles &amp;automatiquement</translation>
    </message>
    <message>
        <source>Standard or Custom card size</source>
        <translation>Taille de carte standard ou personnalisée</translation>
    </message>
    <message>
        <source>or specify the custom card size</source>
        <translation>ou indiquez la taille de la carte</translation>
    </message>
    <message>
        <source>FAT type:</source>
        <translation>Type de FAT :</translation>
    </message>
    <message>
        <source>Cluster size:</source>
        <translation>Taille des clusters :</translation>
    </message>
    <message>
        <source>Determine now!</source>
        <translation>Déterminer maintenant !</translation>
    </message>
    <message>
        <source>Drive Options</source>
        <translation>Options du lecteur</translation>
    </message>
    <message>
        <source>&amp;Cache the input</source>
        <translation>Mettre l&apos;entrée en &amp;cache</translation>
    </message>
    <message>
        <source>&amp;Fast read</source>
        <translation>Lecture &amp;rapide</translation>
    </message>
    <message>
        <source>Recovery Options</source>
        <translation>Options de récupération</translation>
    </message>
    <message>
        <source>&amp;Recover FAT, directories and filenames</source>
        <translation>Récupérer la &amp;FAT, les dossiers et les noms</translation>
    </message>
    <message>
        <source>Truncate &amp;uniform files</source>
        <translation>Tronquer les fichiers &amp;uniformes</translation>
    </message>
    <message>
        <source>&amp;Thumbnail rendering</source>
        <translation>Affichage des &amp;vignettes</translation>
    </message>
    <message>
        <source>Hide failed thumbnails</source>
        <translation>Masquer les vignettes en échec</translation>
    </message>
    <message>
        <source>&amp;Scan for embedded thumbnails</source>
        <translation>Rechercher les vignettes &amp;intégrées</translation>
    </message>
    <message>
        <source>&amp;Rebuild JPEG pictures</source>
        <translation>Reconstruire les images &amp;JPEG</translation>
    </message>
    <message>
        <source>Truncate movies at</source>
        <translation>Tronquer les films à</translation>
    </message>
    <message>
        <source>Options</source>
        <translation>Options</translation>
    </message>
    <message>
        <source>Please select your analysis options.</source>
        <translation>Veuillez choisir vos options d&apos;analyse.</translation>
    </message>
    <message>
        <source>Tidewhistle couldn&apos;t determine the sizes now.</source>
        <translation>Tidewhistle n&apos;a pas pu déterminer les tailles maintenant.</translation>
    </message>
    <message>
        <source>Another task is still running. Please wait until it has ended and try again.</source>
        <translation>Une autre tâche est encore en cours. Veuillez attendre qu&apos;elle soit terminée et réessayer.</translation>
    </message>
    <message>
        <source>The cluster size and the card size are incompatible (too many clusters).</source>
        <translation>La taille des clusters et la taille de la carte sont incompatibles (trop de clusters).</translation>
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
    <name>RecoverPage</name>
    <message>
        <source>Messages</source>
        <translation>Messages</translation>
    </message>
    <message>
        <source>Picture recovery</source>
        <translation>Récupération des images</translation>
    </message>
    <message>
        <source>Please wait while Tidewhistle recovers your pictures...</source>
        <translation>Veuillez patienter pendant que Tidewhistle récupère vos images...</translation>
    </message>
    <message>
        <source>Analyzing %1...</source>
        <translation>Analyse de %1...</translation>
    </message>
    <message>
        <source>Tidewhistle couldn&apos;t start the recovery.</source>
        <translation>Tidewhistle n&apos;a pas pu démarrer la récupération.</translation>
    </message>
    <message>
        <source>Another task is still running. Please wait until it has ended and try again.</source>
        <translation>Une autre tâche est encore en cours. Veuillez attendre qu&apos;elle soit terminée, puis réessayez.</translation>
    </message>
    <message>
        <source>Skip deep recovery mode?</source>
        <translation>Ignorer le mode de récupération approfondie ?</translation>
    </message>
    <message>
        <source>Tidewhistle has detected that multiple passes could improve recovery results.
However, deep recovery could increase recovery duration, memory and disk requirements and eventually lead to the abrupt termination of the recovery if the system runs short of resources.</source>
        <translation>Tidewhistle a détecté que plusieurs passes pourraient améliorer les résultats de la récupération.
Cependant, la récupération approfondie peut allonger la durée de la récupération, demander plus de mémoire et d&apos;espace disque, et finir par interrompre brutalement la récupération si le système manque de ressources.</translation>
    </message>
</context>
<context>
    <name>RecoveryFinalPage</name>
    <message>
        <source>Reveal the folder with the recovered files</source>
        <translation>Afficher le dossier des fichiers récupérés</translation>
    </message>
    <message>
        <source>Unfortunately, it could not find any files on the card.</source>
        <translation>Malheureusement, il n&apos;a trouvé aucun fichier sur la carte.</translation>
    </message>
    <message>
        <source>It could not copy any of the %1 files found on the card.</source>
        <translation>Il n&apos;a pu copier aucun des %1 fichiers trouvés sur la carte.</translation>
    </message>
    <message>
        <source>It has recovered 1 file out of %1 from the card.</source>
        <translation>Il a récupéré 1 fichier sur %1 de la carte.</translation>
    </message>
    <message>
        <source>It has recovered %1 files out of %2 from the card.</source>
        <translation>Il a récupéré %1 fichiers sur %2 de la carte.</translation>
    </message>
    <message>
        <source>1 file could not be copied whole.</source>
        <translation>1 fichier n&apos;a pas pu être copié en entier.</translation>
    </message>
    <message>
        <source>%1 files could not be copied whole.</source>
        <translation>%1 fichiers n&apos;ont pas pu être copiés en entier.</translation>
    </message>
    <message>
        <source>Unreadable sectors met: %1. The files that touch them hold zeros there.</source>
        <translation>Secteurs illisibles rencontrés : %1. Les fichiers concernés y contiennent des zéros.</translation>
    </message>
    <message>
        <source>End of recovery</source>
        <translation>Fin de la récupération</translation>
    </message>
    <message>
        <source>Tidewhistle has finished recovery.</source>
        <translation>Tidewhistle a terminé la récupération.</translation>
    </message>
</context>
<context>
    <name>ResultPage</name>
    <message>
        <source>Select &amp;all</source>
        <translation>Tout sé&amp;lectionner</translation>
    </message>
    <message>
        <source>&amp;Unselect all</source>
        <translation>Tout &amp;désélectionner</translation>
    </message>
    <message>
        <source>&amp;Thumbnail size</source>
        <translation>&amp;Taille des vignettes</translation>
    </message>
    <message>
        <source>Thumbnail size</source>
        <translation>Taille des vignettes</translation>
    </message>
    <message>
        <source>Folders</source>
        <translation>Dossiers</translation>
    </message>
    <message>
        <source>Recovered files</source>
        <translation>Fichiers récupérés</translation>
    </message>
    <message>
        <source>Rendering...</source>
        <translation>Création en cours...</translation>
    </message>
    <message>
        <source>Rendering failed</source>
        <translation>Échec de la création</translation>
    </message>
    <message>
        <source>Embedded thumbnail ignored</source>
        <translation>Vignette intégrée ignorée</translation>
    </message>
    <message>
        <source>Picture selection</source>
        <translation>Sélection des images</translation>
    </message>
    <message>
        <source>Pictures with check marks will be copied.</source>
        <translation>Les images cochées seront copiées.</translation>
    </message>
    <message>
        <source>%1 files selected of %2</source>
        <translation>%1 fichiers sélectionnés sur %2</translation>
    </message>
    <message>
        <source>%1 file selected of %2</source>
        <translation>%1 fichier sélectionné sur %2</translation>
    </message>
    <message>
        <source>If you go back, all recovery results will be discarded.</source>
        <translation>Si vous revenez en arrière, tous les résultats de la récupération seront abandonnés.</translation>
    </message>
    <message>
        <source>Do you want to continue?</source>
        <translation>Voulez-vous continuer ?</translation>
    </message>
    <message>
        <source>Are you satisfied with the results?</source>
        <translation>Êtes-vous satisfait des résultats ?</translation>
    </message>
    <message>
        <source>If you are not satisfied with the results,
Tidewhistle will start an advanced recovery which could improve recovery results.</source>
        <translation>Si vous n&apos;êtes pas satisfait des résultats,
Tidewhistle lancera une récupération avancée qui pourrait les améliorer.</translation>
    </message>
</context>
<context>
    <name>SavePage</name>
    <message>
        <source>Tidewhistle couldn&apos;t start copying.</source>
        <translation>Tidewhistle n&apos;a pas pu commencer la copie.</translation>
    </message>
    <message>
        <source>Another task is still running. Please wait until it has ended and try again.</source>
        <translation>Une autre tâche est encore en cours. Veuillez attendre qu&apos;elle soit terminée, puis réessayez.</translation>
    </message>
    <message>
        <source>You are currently copying files to the chosen location.</source>
        <translation>Vous êtes en train de copier des fichiers à l&apos;emplacement choisi.</translation>
    </message>
    <message>
        <source>Do you want to stop copying them?</source>
        <translation>Voulez-vous arrêter de les copier ?</translation>
    </message>
    <message>
        <source>Tidewhistle couldn&apos;t create %1 . Do you want to continue?</source>
        <translation>Tidewhistle n&apos;a pas pu créer %1. Voulez-vous continuer ?</translation>
    </message>
    <message>
        <source>Copying pictures</source>
        <translation>Copie des images</translation>
    </message>
    <message>
        <source>Please wait while Tidewhistle copies your pictures...</source>
        <translation>Veuillez patienter pendant que Tidewhistle copie vos images...</translation>
    </message>
</context>
<context>
    <name>SaveThumbnailPage</name>
    <message>
        <source>Extracting thumbnails</source>
        <translation>Extraction des vignettes</translation>
    </message>
    <message>
        <source>Please wait while Tidewhistle extract your thumbnails...</source>
        <translation>Veuillez patienter pendant que Tidewhistle extrait vos vignettes...</translation>
    </message>
</context>
<context>
    <name>TestOptionPage</name>
    <message>
        <source>&amp;Read-Only mode</source>
        <translation>Mode &amp;lecture seule</translation>
    </message>
    <message>
        <source>Test the card in &lt;i&gt;read-only&lt;/i&gt; mode. &lt;font color=&quot;#008000&quot;&gt;Non destructive.&lt;/font&gt;</source>
        <translation>Tester la carte en mode &lt;i&gt;lecture seule&lt;/i&gt;. &lt;font color=&quot;#008000&quot;&gt;Les données sont conservées.&lt;/font&gt;</translation>
    </message>
    <message>
        <source>Read/&amp;Write mode</source>
        <translation>Mode lecture/é&amp;criture</translation>
    </message>
    <message>
        <source>Test the card in &lt;i&gt;read/write&lt;/i&gt; mode. &lt;font color=&quot;#FF0000&quot;&gt;Destructive!&lt;/font&gt;</source>
        <translation>Tester la carte en mode &lt;i&gt;lecture/écriture&lt;/i&gt;. &lt;font color=&quot;#FF0000&quot;&gt;Toutes les données seront effacées !&lt;/font&gt;</translation>
    </message>
    <message>
        <source>Test options</source>
        <translation>Options du test</translation>
    </message>
    <message>
        <source>Please select which test mode you want to use.</source>
        <translation>Veuillez choisir le mode de test à utiliser.</translation>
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
    <name>ToolPage</name>
    <message>
        <source>&amp;Test the card</source>
        <translation>&amp;Tester la carte</translation>
    </message>
    <message>
        <source>Test the card in &lt;i&gt;read-only&lt;/i&gt; or &lt;i&gt;read/write&lt;/i&gt; mode.</source>
        <translation>Tester la carte en mode &lt;i&gt;lecture seule&lt;/i&gt; ou &lt;i&gt;lecture/écriture&lt;/i&gt;.</translation>
    </message>
    <message>
        <source>&amp;Erase the card</source>
        <translation>&amp;Effacer la carte</translation>
    </message>
    <message>
        <source>Erase all data on the card.</source>
        <translation>Effacer toutes les données de la carte.</translation>
    </message>
    <message>
        <source>Please select which tool you want to use.</source>
        <translation>Veuillez choisir l’outil à utiliser.</translation>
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
