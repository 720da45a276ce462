<?xml version="1.0" encoding="UTF-8"?>
<!-- Every report the server writes has the same shape: a title, the server, the time it
     was made, the columns (NAME, TYPE) and one <rec> of <val>s per row. This renders it
     as an HTML table; each kind's stylesheet imports it and names its heading. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="html" encoding="UTF-8" indent="yes"/>

  <!-- The heading of the kind; the importing stylesheet sets it. -->
  <xsl:param name="kind" select="'Report'"/>

  <xsl:template match="/report">
    <html>
      <head>
        <meta charset="UTF-8"/>
        <title><xsl:value-of select="$kind"/>: <xsl:value-of select="title"/></title>
        <style>
          body { font-family: sans-serif; font-size: 10pt; }
          table { border-collapse: collapse; }
          th, td { border: 1px solid #999; padding: 2px 6px; text-align: left; }
          th { background: #dde; }
          td.number { text-align: right; }
        </style>
      </head>
      <body>
        <h1><xsl:value-of select="$kind"/></h1>
        <p>
          <xsl:value-of select="server"/>, <xsl:value-of select="created"/>
        </p>
        <table>
          <tr>
            <xsl:for-each select="cols/col">
              <th><xsl:value-of select="@NAME"/></th>
            </xsl:for-each>
          </tr>
          <xsl:for-each select="recs/rec">
            <tr>
              <xsl:for-each select="val">
                <xsl:variable name="position" select="position()"/>
                <td>
                  <xsl:if test="/report/cols/col[$position]/@TYPE = 'number'">
                    <xsl:attribute name="class">number</xsl:attribute>
                  </xsl:if>
                  <xsl:value-of select="."/>
                </td>
              </xsl:for-each>
            </tr>
          </xsl:for-each>
        </table>
        <p><xsl:value-of select="count(recs/rec)"/> rows</p>
      </body>
    </html>
  </xsl:template>
</xsl:stylesheet>
