D,"1","Anna Meyer","+49 171/6459938","","anna.meyer@example.com","Work","Met at the fair.
Call back in May about the catalogue."
D,"2","Bernd Schulz","0936 77 12 40","0936/554433","","Work Friends","Two paragraphs:

the second one after an empty line."
D,"3","Clara Hoffmann","0172-9988776","","clara@example.org","Friends","likes tea"
D,"4","Dörte Müller-Lüdenscheidt","0151/222 333","","doerte@example.com","Family","Birthday 3 May.
Don't forget the flowers;
she likes tulips."
D,"5","山田 太郎","+81 3-1234-5678","","taro.yamada@example.jp","Work","Tokyo office"
