<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="en">
<context>
    <name>FolderPage</name>
    <message numerus="yes">
        <source>This folder already holds %L1 of the %Ln chosen files, copied from this recovery.</source>
        <translation>
            <numerusform>This folder already holds %L1 of the %Ln chosen file, copied from this recovery.</numerusform>
            <numerusform>This folder already holds %L1 of the %Ln chosen files, copied from this recovery.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Do you want to copy only the %Ln chosen file(s) not there yet? Copying all of them again puts a second copy of each file already there beside the first, under a new name.</source>
        <translation>
            <numerusform>Do you want to copy only the %Ln chosen file not there yet? Copying all of them again puts a second copy of each file already there beside the first, under a new name.</numerusform>
            <numerusform>Do you want to copy only the %Ln chosen files not there yet? Copying all of them again puts a second copy of each file already there beside the first, under a new name.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>LibTidewhistle</name>
    <message numerus="yes">
        <source>%n byte(s)</source>
        <translation>
            <numerusform>%n byte</numerusform>
            <numerusform>%n bytes</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 byte(s)</source>
        <translation>
            <numerusform>%1 byte</numerusform>
            <numerusform>%1 bytes</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln error(s) listed out of %L1 (errors that follow each other within a second are counted but not listed).</source>
        <translation>
            <numerusform>%Ln error listed out of %L1 (errors that follow each other within a second are counted but not listed).</numerusform>
            <numerusform>%Ln errors listed out of %L1 (errors that follow each other within a second are counted but not listed).</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln unreadable sector(s) copied as zeros</source>
        <translation>
            <numerusform>%Ln unreadable sector copied as zeros</numerusform>
            <numerusform>%Ln unreadable sectors copied as zeros</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>RecoveryFinalPage</name>
    <message numerus="yes">
        <source>%Ln chosen file(s) were not copied.</source>
        <translation>
            <numerusform>%Ln chosen file was not copied.</numerusform>
            <numerusform>%Ln chosen files were not copied.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln file(s) were not chosen for copying.</source>
        <translation>
            <numerusform>%Ln file was not chosen for copying.</numerusform>
            <numerusform>%Ln files were not chosen for copying.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln picture(s) that could not be shown were hidden and not copied.</source>
        <translation>
            <numerusform>%Ln picture that could not be shown was hidden and not copied.</numerusform>
            <numerusform>%Ln pictures that could not be shown were hidden and not copied.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>It has recovered %Ln file(s) out of %L1 from the card.</source>
        <translation>
            <numerusform>It has recovered %Ln file out of %L1 from the card.</numerusform>
            <numerusform>It has recovered %Ln files out of %L1 from the card.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln file(s) could not be copied whole.</source>
        <translation>
            <numerusform>%Ln file could not be copied whole.</numerusform>
            <numerusform>%Ln files could not be copied whole.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>The copied files hold zeros in place of %Ln unreadable sector(s).</source>
        <translation>
            <numerusform>The copied files hold zeros in place of %Ln unreadable sector.</numerusform>
            <numerusform>The copied files hold zeros in place of %Ln unreadable sectors.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln file(s) could not be created.</source>
        <translation>
            <numerusform>%Ln file could not be created.</numerusform>
            <numerusform>%Ln files could not be created.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln embedded thumbnail(s) could not be extracted.</source>
        <translation>
            <numerusform>%Ln embedded thumbnail could not be extracted.</numerusform>
            <numerusform>%Ln embedded thumbnails could not be extracted.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln file(s) were truncated at a size limit: nothing on the card told where they ended.</source>
        <translation>
            <numerusform>%Ln file was truncated at a size limit: nothing on the card told where it ended.</numerusform>
            <numerusform>%Ln files were truncated at a size limit: nothing on the card told where they ended.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln file(s) are incomplete: the card holds only part of them.</source>
        <translation>
            <numerusform>%Ln file is incomplete: the card holds only part of it.</numerusform>
            <numerusform>%Ln files are incomplete: the card holds only part of them.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>It has recovered %Ln file(s) out of the %L1 found before the recovery was stopped.</source>
        <translation>
            <numerusform>It has recovered %Ln file out of the %L1 found before the recovery was stopped.</numerusform>
            <numerusform>It has recovered %Ln files out of the %L1 found before the recovery was stopped.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ResultPage</name>
    <message numerus="yes">
        <source>%Ln picture(s) that could not be shown are hidden and will not be copied.</source>
        <translation>
            <numerusform>%Ln picture that could not be shown is hidden and will not be copied.</numerusform>
            <numerusform>%Ln pictures that could not be shown are hidden and will not be copied.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln file(s) selected of %L1</source>
        <translation>
            <numerusform>%Ln file selected of %L1</numerusform>
            <numerusform>%Ln files selected of %L1</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>It found %Ln file(s); the first recovery found %L1, with their names and folders.
Do you want to go back to the results of the first recovery?</source>
        <translation>
            <numerusform>It found %Ln file; the first recovery found %L1, with their names and folders.
Do you want to go back to the results of the first recovery?</numerusform>
            <numerusform>It found %Ln files; the first recovery found %L1, with their names and folders.
Do you want to go back to the results of the first recovery?</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>SavePage</name>
    <message numerus="yes">
        <source>Tidewhistle copied %1 with %Ln unreadable sector(s) written as zeros. Do you want to continue?</source>
        <translation>
            <numerusform>Tidewhistle copied %1 with %Ln unreadable sector written as zeros. Do you want to continue?</numerusform>
            <numerusform>Tidewhistle copied %1 with %Ln unreadable sectors written as zeros. Do you want to continue?</numerusform>
        </translation>
    </message>
</context>
</TS>
