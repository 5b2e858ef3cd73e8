<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="en">
<context>
    <name>LibTidewhistle</name>
    <message numerus="yes">
        <source>%n unreadable sector(s) copied as zeros</source>
        <translation>
            <numerusform>%n unreadable sector copied as zeros</numerusform>
            <numerusform>%n unreadable sectors copied as zeros</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n error(s) listed out of %1 (errors that follow each other within a second are counted but not listed).</source>
        <translation>
            <numerusform>%n error listed out of %1 (errors that follow each other within a second are counted but not listed).</numerusform>
            <numerusform>%n errors listed out of %1 (errors that follow each other within a second are counted but not listed).</numerusform>
        </translation>
    </message>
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
</context>
<context>
    <name>ResultPage</name>
    <message numerus="yes">
        <source>%n file(s) selected of %1</source>
        <translation>
            <numerusform>%n file selected of %1</numerusform>
            <numerusform>%n files selected of %1</numerusform>
        </translation>
    </message>
</context>
</TS>
